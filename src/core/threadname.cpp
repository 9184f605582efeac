/*
 * Keeps every thread's full name in a mutex-guarded map keyed by kernel thread id, and gives the
 * kernel a copy cut to 15 bytes without splitting a UTF-8 character. SetCurrentThreadName records
 * the name before it renames, so the main thread, which is only recorded, still appears in
 * GetThreadNames. ForgetCurrentThreadName removes the calling thread's entry.
 */
#include "threadname.h"

#include "threadlist.h"

#include <QDebug>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

// The kernel's limit for a thread name, without the terminating zero.
constexpr int kMaxKernelNameBytes = 15;

// Every read or write of names holds mutex, including the whole-map copy that GetThreadNames
// returns.
struct NameRegistry
{
    std::mutex mutex;
    QHash<qint64, QString> names;
};

NameRegistry &Registry()
{
    static NameRegistry *registry = new NameRegistry; // outlives every thread
    return *registry;
}

} // namespace

bool SetCurrentThreadName(const QString &name)
{
    const qint64 tid = CurrentThreadId();
    {
        NameRegistry &registry = Registry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.names.insert(tid, name);
    }
    // The main thread's kernel id equals the process id.
    if (tid == getpid())
        return true;
    const QByteArray kernel_name = silk::TruncateUtf8(name.toUtf8(), kMaxKernelNameBytes);
    if (pthread_setname_np(pthread_self(), kernel_name.constData()) != 0) {
        qWarning("set thread name failed");
        return false;
    }
    return true;
}

namespace silk {

QString GetThreadName(qint64 thread_id)
{
    NameRegistry &registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.names.value(thread_id);
}

QHash<qint64, QString> GetThreadNames()
{
    NameRegistry &registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.names;
}

void ForgetCurrentThreadName()
{
    NameRegistry &registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.names.remove(CurrentThreadId());
}

QByteArray TruncateUtf8(const QByteArray &utf8, int max_bytes)
{
    if (utf8.size() <= max_bytes)
        return utf8;
    // Example with max_bytes 15: 14 ASCII bytes, then a three-byte character at bytes 14 to 16.
    // Byte 15 is a continuation and byte 14 starts the character, so 14 bytes are kept.
    int end = max_bytes;
    // Continuation bytes look like 10xxxxxx: back up to the start of the
    // character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}

} // namespace silk
