#pragma once

#include "pathhelper.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace pennaro::test {

// The bytes of this process's log file "pennaro.log"; empty when there is
// none. Header only: the test links the core library that writes the file.
inline QByteArray LogFileBytes()
{
    QFile file(PathHelper::GetWritePath(QStringLiteral("pennaro.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The lines of the log file, split at "\r\n"; the text after the last line
// end (normally empty) is the last element.
inline QStringList LogFileLines()
{
    return QString::fromUtf8(LogFileBytes()).split(QStringLiteral("\r\n"));
}

} // namespace pennaro::test
