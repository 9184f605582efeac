/*
 * Builds a text table of the process's threads from /proc/self/task. Each thread is named by the
 * first of these that applies: the registered name from a replaceable name source
 * (silk::GetThreadNames by default), "MainThread" for the thread whose id is the pid, or the
 * kernel comm when it differs from the process name. Rows are sorted by name while keeping id
 * order among equal names, then numbered.
 */
#include "threadlist.h"

#include "threadname.h"

#include <QDir>
#include <QFile>
#include <QVector>

#include <algorithm>
#include <unistd.h>

namespace {

ThreadNameSource &Source()
{
    // A function-local static, so SetThreadNameSource can replace the source at any time. It may
    // be set empty, and then no registered names are used.
    static ThreadNameSource source = silk::GetThreadNames;
    return source;
}

QString ReadComm(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // trimmed() drops the newline the kernel puts after a comm name. A file that cannot be opened
    // yields an empty string.
    return QString::fromUtf8(file.readAll()).trimmed();
}

struct ThreadRow
{
    QString name;
    qint64 id;
};

QVector<qint64> TaskIds()
{
    QVector<qint64> ids;
    const QStringList entries
        = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        // Entries that are not numbers are skipped. Ids are sorted numerically, because the
        // directory listing would otherwise order them as text.
        const qint64 id = entry.toLongLong(&ok);
        if (ok)
            ids.append(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString ThreadName(qint64 id, const QHash<qint64, QString> &registered, const QString &process)
{
    const auto it = registered.constFind(id);
    if (it != registered.constEnd())
        return it.value();
    if (id == getpid())
        return QStringLiteral("MainThread");
    // An unnamed thread inherits the process name: report no name for it.
    const QString comm = ReadComm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
    // A thread whose comm matches the process name was most likely never renamed, so it gets an
    // empty name instead of repeating the process name.
    return comm == process ? QString() : comm;
}

} // namespace

void SetThreadNameSource(ThreadNameSource source)
{
    Source() = std::move(source);
}

qint64 CurrentThreadId()
{
    // gettid gives the kernel thread id, which is the same id used in /proc/self/task and which
    // equals getpid() on the main thread.
    return gettid();
}

QString GetThreadListText()
{
    const QVector<qint64> ids = TaskIds();
    if (ids.isEmpty())
        return QString();
    const QHash<qint64, QString> registered = Source() ? Source()() : QHash<qint64, QString>();
    const QString process = ReadComm(QStringLiteral("/proc/self/comm"));

    QVector<ThreadRow> rows;
    for (qint64 id : ids)
        rows.append({ ThreadName(id, registered, process), id });
    // Unnamed threads (empty names) sort first. stable_sort keeps threads with equal names in
    // ascending id order.
    std::stable_sort(rows.begin(), rows.end(),
        [](const ThreadRow &a, const ThreadRow &b) { return a.name < b.name; });

    QString text = QStringLiteral("ID    ThreadId   ThreadName\n");
    int number = 1;
    for (const ThreadRow &row : rows)
        text += QStringLiteral("%1    %2    %3\n").arg(number++).arg(row.id).arg(row.name);
    return text;
}
