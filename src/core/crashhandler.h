#pragma once

#include <QString>

#include <cstddef>

namespace Core {

// Process-wide crash reporting in place of a minidump library. On SIGSEGV,
// SIGBUS, SIGILL, SIGFPE and SIGABRT a handler running on an alternate
// signal stack writes a small text dump (signal, code, fault address,
// process and thread, a symbolised backtrace) into the dump directory, notes
// the outcome in the log file and on stderr ("[Sandbox]dump guid is <file>"
// or "[Sandbox]dump failed"), then re-raises the signal so that the process
// ends by it as it would have without the handler. SIGABRT is logged first as
// "[Sandbox]abort: 6".
//
// The handler uses only async-signal-safe calls: everything it needs (paths,
// the stack) is prepared by the install calls, which are for the main thread.
// It opens the log file by its path when it runs, so the line reaches the
// current file however often logging has rotated it. The install calls give
// the installing thread its alternate stack; every other thread the program
// starts holds an AlternateSignalStack for its life, so that a stack
// overflow there is reported too.
class CrashHandler
{
public:
    // Installs the handlers for the four crash signals the first time it is
    // called; later calls change nothing and return false. `dump_dir` is
    // created when missing; `log_file` is the path the crash line is appended
    // to (created when missing). A descriptor of it opened now is the
    // fallback for when the path cannot be opened at the crash.
    static bool Install(const QString &dump_dir, const QString &log_file);

    // Installs the SIGABRT handler (again), with the same dump and log as
    // Install; before Install it logs to stderr only and writes no dump.
    static void InstallAbortHandler();

    static bool IsInstalled();
};

// The alternate signal stack of the thread that makes it: the crash handler
// runs there when the thread's own stack is used up. Made first thing on a
// new thread, destroyed on that thread as it ends (the stack is unregistered,
// then freed). Works before and without CrashHandler::Install.
class AlternateSignalStack
{
public:
    AlternateSignalStack();
    ~AlternateSignalStack();
    AlternateSignalStack(const AlternateSignalStack &) = delete;
    AlternateSignalStack &operator=(const AlternateSignalStack &) = delete;

    // False when the memory or the registration was refused (logged).
    bool IsActive() const { return memory_ != nullptr; }

private:
    void *memory_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace Core
