#include "crashhandler.h"

#include <QDir>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Core {

namespace {

constexpr int kCrashSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE };
constexpr std::size_t kPathMax = 4096;
constexpr int kMaxFrames = 64;

// Prepared by the install calls, read by the handler.
char g_dump_dir[kPathMax];
char g_log_path[kPathMax];
int g_log_fd = -1; // the log file as it was at Install: the fallback
bool g_installed = false;
volatile sig_atomic_t g_handling = 0;

// --- Async-signal-safe text output -----------------------------------------

void WriteAll(int fd, const char *data, std::size_t size)
{
    while (fd >= 0 && size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// A fixed buffer that text and numbers are appended to; overlong text is cut.
struct Line
{
    char data[kPathMax + 256];
    std::size_t size = 0;

    Line &Add(const char *text)
    {
        for (std::size_t i = 0; text[i] && size + 1 < sizeof(data); ++i)
            data[size++] = text[i];
        data[size] = '\0';
        return *this;
    }
    Line &Number(unsigned long value, unsigned base = 10)
    {
        char digits[32];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value % base];
            value /= base;
        } while (value > 0);
        char text[33];
        for (int i = 0; i < n; ++i)
            text[i] = digits[n - 1 - i];
        text[n] = '\0';
        return Add(text);
    }
    Line &Signed(long value)
    {
        if (value < 0) {
            Add("-");
            return Number(static_cast<unsigned long>(-(value + 1)) + 1);
        }
        return Number(static_cast<unsigned long>(value));
    }
    void WriteTo(int fd) const { WriteAll(fd, data, size); }
};

// One line to stderr and to the log file, which ends its lines with "\r\n".
// The file is opened by its path: logging may have rotated the file that was
// open at Install away.
void Log(const Line &line)
{
    line.WriteTo(STDERR_FILENO);
    WriteAll(STDERR_FILENO, "\n", 1);
    const int fd = g_log_path[0]
        ? open(g_log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)
        : -1;
    line.WriteTo(fd >= 0 ? fd : g_log_fd);
    WriteAll(fd >= 0 ? fd : g_log_fd, "\r\n", 2);
    if (fd >= 0)
        close(fd);
}

// Copies `path` into `out` when it fits; an empty text otherwise.
void KeepPath(const QByteArray &path, char (&out)[kPathMax])
{
    out[0] = '\0';
    if (static_cast<std::size_t>(path.size()) < kPathMax)
        std::memcpy(out, path.constData(), static_cast<std::size_t>(path.size()) + 1);
}

const char *SignalName(int signal_number)
{
    switch (signal_number) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "unknown";
    }
}

// --- The dump ---------------------------------------------------------------

// Writes the dump; on success `name` holds its file name.
bool WriteDump(int signal_number, const siginfo_t *info, Line *name)
{
    if (!g_dump_dir[0])
        return false;
    name->Add("crash-").Number(static_cast<unsigned long>(time(nullptr))).Add("-");
    name->Number(static_cast<unsigned long>(getpid())).Add(".txt");
    Line path;
    path.Add(g_dump_dir).Add("/").Add(name->data);
    const int fd = open(path.data, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    Line head;
    head.Add("Pennaro crash dump\nsignal: ").Signed(signal_number);
    head.Add(" (").Add(SignalName(signal_number)).Add(")\ncode: ").Signed(info ? info->si_code : 0);
    head.Add("\naddress: 0x")
        .Number(reinterpret_cast<unsigned long>(info ? info->si_addr : nullptr), 16);
    head.Add("\npid: ").Number(static_cast<unsigned long>(getpid()));
    head.Add("\nthread: ").Signed(static_cast<long>(syscall(SYS_gettid)));
    head.Add("\nbacktrace:\n");
    head.WriteTo(fd);
    void *frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
    return true;
}

void HandleSignal(int signal_number, siginfo_t *info, void *)
{
    // A fault inside the handler itself goes straight to the default action.
    if (!g_handling) {
        g_handling = 1;
        if (signal_number == SIGABRT)
            Log(Line().Add("[Sandbox]abort: ").Signed(signal_number));
        Line name;
        if (WriteDump(signal_number, info, &name))
            Log(Line().Add("[Sandbox]dump guid is ").Add(name.data));
        else if (g_dump_dir[0])
            Log(Line().Add("[Sandbox]dump failed"));
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal_number, &fallback, nullptr);
    // Blocked until the handler returns; then the default action ends the
    // process with this signal (a fault re-executes and ends it the same way).
    raise(signal_number);
}

void SetHandler(int signal_number)
{
    struct sigaction action = {};
    action.sa_sigaction = HandleSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

std::size_t AlternateStackSize()
{
    return 64 * 1024 + static_cast<std::size_t>(SIGSTKSZ);
}

} // namespace

bool CrashHandler::Install(const QString &dump_dir, const QString &log_file)
{
    if (g_installed)
        return false;
    g_installed = true;
    QDir().mkpath(dump_dir);
    KeepPath(QFile::encodeName(QDir(dump_dir).absolutePath()), g_dump_dir);
    if (!log_file.isEmpty()) {
        const QByteArray log_path = QFile::encodeName(QFileInfo(log_file).absoluteFilePath());
        KeepPath(log_path, g_log_path);
        g_log_fd = open(log_path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    }
    // The first backtrace() loads the unwinder, which allocates: do it now,
    // not inside the handler.
    void *frames[1];
    backtrace(frames, 1);
    // Kept for the life of the process: the installing thread is the main one.
    static AlternateSignalStack *main_stack = new AlternateSignalStack();
    (void)main_stack;
    for (int signal_number : kCrashSignals)
        SetHandler(signal_number);
    return true;
}

void CrashHandler::InstallAbortHandler()
{
    SetHandler(SIGABRT);
}

bool CrashHandler::IsInstalled()
{
    return g_installed;
}

AlternateSignalStack::AlternateSignalStack()
{
    // Mapped rather than allocated: an overflow of the alternate stack itself
    // then ends in the guard page below it instead of in someone's heap.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = (AlternateStackSize() + page - 1) / page * page;
    void *memory = mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED) {
        qWarning() << "[CrashHandler] no alternate signal stack:" << std::strerror(errno);
        return;
    }
    mprotect(memory, page, PROT_NONE);
    stack_t stack = {};
    stack.ss_sp = static_cast<char *>(memory) + page;
    stack.ss_size = size;
    if (sigaltstack(&stack, nullptr) != 0) {
        qWarning() << "[CrashHandler] alternate signal stack refused:" << std::strerror(errno);
        munmap(memory, size + page);
        return;
    }
    memory_ = memory;
    size_ = size + page;
}

AlternateSignalStack::~AlternateSignalStack()
{
    if (!memory_)
        return;
    stack_t off = {};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(memory_, size_);
}

} // namespace Core
