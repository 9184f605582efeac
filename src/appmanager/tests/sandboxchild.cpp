// Started by the start-up tests: runs the program's start sequence with the
// main screen taken from the file named on the command line. Built twice:
// with the embedded resources, and without them, where the text table is
// missing and start-up has to end the program.
#include "browsermainloop.h"
#include "logging.h"
#include "sandbox.h"

#include <QUrl>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    InstallLogMessageHandler();
    int app_argc = 1;
    char *app_argv[] = { argv[0], nullptr };
    Core::Sandbox sandbox(app_argc, app_argv);
    sandbox.SetMainUrlForTesting(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    const int code = sandbox.start();
    BrowserMainLoop::GetInstance()->ShutdownThreads();
    std::printf("loop returned %d\n", code);
    return code;
}
