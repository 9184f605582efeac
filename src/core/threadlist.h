#pragma once

#include <QHash>
#include <QString>

#include <functional>

// The names the program gave its threads, by kernel thread id (gettid()).
using ThreadNameSource = std::function<QHash<qint64, QString>()>;

// Plugs in the source of full thread names, which win over the kernel's
// 15-byte ones; by default the registry of threadname.h. Main thread only.
void SetThreadNameSource(ThreadNameSource source);

// The calling thread's kernel id.
qint64 CurrentThreadId();

// The threads of this process read from /proc/self/task, sorted by name: a
// header "ID    ThreadId   ThreadName\n" and one row per thread. The main
// thread is "MainThread"; a thread that was never named has an empty name.
// Empty when the task list cannot be read.
QString GetThreadListText();
