#pragma once

#include <QString>
#include <QStringList>

namespace pennaro::test {

// The lines of the log file "pennaro.log", split at "\r\n"; the text after
// the last line end (normally empty) is the last element.
QStringList LogFileLines();
QByteArray LogFileBytes();

} // namespace pennaro::test
