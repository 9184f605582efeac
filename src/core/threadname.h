#pragma once

#include <QHash>
#include <QString>

// Operating-system thread names. Linux keeps at most 15 bytes of a thread's
// name, so the full names live in a process-wide registry keyed by the
// kernel thread id (gettid()), which the thread list of the log console reads
// beside /proc/self/task. Every function here may be called from any thread.

// Names the calling thread: records the full name in the registry and gives
// the kernel the name cut to 15 bytes (never inside a UTF-8 sequence). The
// main thread is only recorded, never renamed: its kernel name is the
// process name that ps, top and killall show. Logs the warning "set thread
// name failed" and returns false when the kernel refuses the name.
bool SetCurrentThreadName(const QString &name);

namespace silk {

// The full name recorded for a kernel thread id (CurrentThreadId() of
// threadlist.h); empty when none is.
QString GetThreadName(qint64 thread_id);

// Every recorded name by kernel thread id; the log console's thread list.
QHash<qint64, QString> GetThreadNames();

// Drops the calling thread's entry; threads call it before they end, because
// the kernel reuses thread ids.
void ForgetCurrentThreadName();

// The longest prefix of the UTF-8 text that fits in max_bytes without cutting
// a multi-byte character.
QByteArray TruncateUtf8(const QByteArray &utf8, int max_bytes);

} // namespace silk
