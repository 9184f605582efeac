// Started by the logging tests: logs through the program's handler before the
// application object exists and after, then prints where the log file is, the
// in-app list and, with the argument "fatal", ends with a fatal message.
#include "logging.h"
#include "logmanager.h"
#include "pathhelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QVariant>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    InstallLogMessageHandler();
    const QString before = PathHelper::GetAppDataLocation();
    qWarning() << "[Child] before the application";
    QCoreApplication app(argc, argv);
    pennaro::LogManager list;
    pennaro::SetLogList(&list);
    std::printf("same data directory=%d\n", before == PathHelper::GetAppDataLocation());
    qWarning() << "[Child] with the application";
    QCoreApplication::processEvents();
    for (QObject *item : list.getLogsWithFilter(15, ""))
        std::printf("list=%s\n", qPrintable(item->property("content").toString()));
    std::printf("file=%s\n", qPrintable(PathHelper::GetWritePath("pennaro.log")));
    std::fflush(stdout);
    if (argc > 1 && std::strcmp(argv[1], "fatal") == 0)
        qFatal("[Child] fatal %d", 42);
    return 0;
}
