// Started by the crash handler tests: installs the handlers into a dump
// directory and log file named on the command line, reports whether a second
// install is refused, then fails in the way the first argument names.
#include "crashhandler.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile int g_zero = 0;
volatile int g_ten = 10;
int *volatile g_null = nullptr;

// The sanitizer build would report these faults itself instead of letting
// them happen.
__attribute__((no_sanitize("undefined"))) void Fault(const char *how)
{
    if (std::strcmp(how, "segv") == 0)
        *g_null = 1;
    else if (std::strcmp(how, "fpe") == 0)
        std::printf("%d\n", g_ten / g_zero);
    else if (std::strcmp(how, "ill") == 0)
        __builtin_trap();
    else if (std::strcmp(how, "abort") == 0)
        std::abort();
    else if (std::strcmp(how, "bus") == 0)
        std::raise(SIGBUS);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    Core::CrashHandler::Install(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    Core::CrashHandler::InstallAbortHandler();
    std::printf("second install=%d\n",
        Core::CrashHandler::Install(QString::fromLocal8Bit(argv[2]), QString()));
    std::fflush(stdout);
    Fault(argv[1]);
    return 0;
}
