#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace pennaro::test {

// The trimmed contents of a small /proc file such as ".../comm"; empty when
// it cannot be read (the thread has ended).
inline QByteArray ReadProcFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll().trimmed();
}

// The kernel's (15-byte) name of one of this process's threads.
inline QByteArray KernelThreadName(qint64 tid)
{
    return ReadProcFile(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
}

} // namespace pennaro::test
