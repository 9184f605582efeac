#include "fuzzapp.h"

#include <QGuiApplication>

#include <cstdio>

namespace mdfuzz {

namespace {

// Fatal messages still end the run: the fuzzer reports them as crashes.
void QuietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

int MakeApplication(int *argc, char ***argv)
{
    if (QCoreApplication::instance())
        return 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    // Kept for the life of the process: the fuzzer never returns from main.
    new QGuiApplication(*argc, *argv);
    return 0;
}

} // namespace mdfuzz
