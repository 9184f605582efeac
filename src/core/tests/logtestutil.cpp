/*
 * Reads the current log file whole from PathHelper's write path; if it cannot be opened, the
 * result is empty bytes and a single empty line.
 */
#include "logtestutil.h"

#include "pathhelper.h"

#include <QFile>

namespace pennaro::test {

QByteArray LogFileBytes()
{
    QFile file(PathHelper::GetWritePath(QStringLiteral("pennaro.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QStringList LogFileLines()
{
    return QString::fromUtf8(LogFileBytes()).split(QStringLiteral("\r\n"));
}

} // namespace pennaro::test
