// Started by the crash handler tests: installs the handlers into a dump
// directory and log file named on the command line, reports whether a second
// install is refused, then fails in the way the first argument names:
// "segv", "fpe", "ill", "abort", "bus"; "overflow", a stack overflow on a
// worker thread; "rotate", a fault after the program's log file has been
// rotated three times (the log file argument is then ignored: the crash line
// goes to the program's own log). It prints the log file as "log=<path>" and
// its temporary home as "home=<path>", which outlives a crash.
#include "crashhandler.h"
#include "location.h"
#include "logging.h"
#include "pathhelper.h"
#include "workerthread.h"

#include <QString>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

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

volatile bool g_deep_enough = false;

// Each call keeps a frame of its own that the compiler cannot fold away.
__attribute__((noinline)) int Recurse(int depth)
{
    volatile char frame[1024];
    frame[depth % sizeof(frame)] = static_cast<char>(depth);
    if (g_deep_enough)
        return frame[0];
    return Recurse(depth + 1) + frame[0];
}

[[noreturn]] void OverflowOnWorker()
{
    silk::WorkerThread worker("OverflowWorker");
    worker.Start();
    worker.PostTask(FROM_HERE, [] { std::printf("%d\n", Recurse(0)); });
    // The fault ends the process; this thread only waits for it.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// Past the rotating log's size limit three times over.
void RotateLog()
{
    const std::string text(1000, 'x');
    for (int i = 0; i < 7000; ++i)
        GetLogger()->info("[CrashChild] filler {} {}", i, text);
    GetLogger()->flush();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    const bool rotate = std::strcmp(argv[1], "rotate") == 0;
    const QString log = rotate ? PathHelper::GetWritePath(QStringLiteral("pennaro.log"))
                               : QString::fromLocal8Bit(argv[3]);
    Core::CrashHandler::Install(QString::fromLocal8Bit(argv[2]), log);
    Core::CrashHandler::InstallAbortHandler();
    std::printf("second install=%d\n",
        Core::CrashHandler::Install(QString::fromLocal8Bit(argv[2]), QString()));
    std::printf("log=%s\nhome=%s\n", qPrintable(log), qgetenv("PENNARO_TEST_HOME").constData());
    std::fflush(stdout);
    if (std::strcmp(argv[1], "overflow") == 0)
        OverflowOnWorker();
    if (rotate) {
        RotateLog();
        Fault("segv");
    }
    Fault(argv[1]);
    return 0;
}
