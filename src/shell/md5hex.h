#pragma once

#include <QByteArray>
#include <QString>

// The MD5 digest (RFC 1321) of the bytes as 32 lower-case hexadecimal digits,
// also for empty input. Any thread.
QString Md5Hex(const QByteArray &bytes);
