#pragma once

#include <QString>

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
// the log descriptor, the stack) is prepared by the install calls, which are
// for the main thread. The alternate stack serves the thread that installed
// the handlers; other threads that overflow their stack die without a dump.
class CrashHandler
{
public:
    // Installs the handlers for the four crash signals the first time it is
    // called; later calls change nothing and return false. `dump_dir` is
    // created when missing; `log_file` is opened for appending and kept open.
    static bool Install(const QString &dump_dir, const QString &log_file);

    // Installs the SIGABRT handler (again), with the same dump and log as
    // Install; before Install it logs to stderr only and writes no dump.
    static void InstallAbortHandler();

    static bool IsInstalled();
};

} // namespace Core
