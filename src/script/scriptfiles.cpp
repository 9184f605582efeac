/*
 * Reads whole files for scripts through POSIX calls. The path is opened without blocking, checked
 * to be a regular file and checked against the process-wide cap, then read in 64 KiB chunks. The
 * cap is an atomic, so any thread may read or change it, and ReadScriptFile reads it once per
 * file. Every refusal except a missing file goes through Refuse, and Descriptor closes the file on
 * each return.
 */
#include "scriptfiles.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace silk {

namespace {

std::atomic<std::size_t> g_read_limit { kDefaultScriptFileReadLimit };

// Closes the descriptor on every path out.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void Refuse(const char *caller, const QString &path, const QString &why)
{
    qWarning().noquote() << caller << "not read:" << path << why;
}

// Up to `limit` + 1 bytes, so that a file grown past the cap since it was
// looked at shows it; nothing on a read error.
std::optional<QByteArray> ReadUpTo(int fd, std::size_t limit)
{
    QByteArray bytes;
    char chunk[64 * 1024];
    // The loop stops once more than `limit` bytes are held, so reading can overshoot by up to one
    // chunk: with a limit of 100, a 1 MiB file stops after one read holding 65536 bytes.
    while (static_cast<std::size_t>(bytes.size()) <= limit) {
        const ssize_t read = ::read(fd, chunk, sizeof chunk);
        // A read cut short by a signal is retried, not reported as a failure.
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        bytes.append(chunk, static_cast<int>(read));
    }
    return bytes;
}

} // namespace

std::size_t ScriptFileReadLimit()
{
    return g_read_limit.load(std::memory_order_relaxed);
}

void SetScriptFileReadLimit(std::size_t bytes)
{
    // A QByteArray holds less than 2 GiB.
    constexpr std::size_t kMost = std::size_t(1) << 30;
    // Larger requests are clamped, so asking for 3 GiB sets 1 GiB.
    g_read_limit.store(std::min(bytes, kMost), std::memory_order_relaxed);
}

std::optional<QByteArray> ReadScriptFile(const QString &path, const char *caller)
{
    // Not blocking: opening a FIFO for reading would wait for a writer.
    Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno != ENOENT)
            Refuse(caller, path, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    struct stat status {};
    // fstat runs on the open descriptor, not on the path, so the file checked is the one read. A
    // failing fstat is also reported as not a regular file.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        Refuse(caller, path, QStringLiteral("(not a regular file)"));
        return std::nullopt;
    }
    const std::size_t limit = ScriptFileReadLimit();
    const auto tooLarge = [&] {
        Refuse(caller, path, QStringLiteral("(larger than %1 bytes)").arg(limit));
        return std::nullopt;
    };
    // st_size gives an early refusal without reading anything. The count is checked again after
    // reading because the file may have grown in between.
    if (static_cast<std::size_t>(status.st_size) > limit)
        return tooLarge();
    std::optional<QByteArray> bytes = ReadUpTo(file.get(), limit);
    if (!bytes) {
        // errno still holds the error from the failed read in ReadUpTo.
        Refuse(caller, path, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    if (static_cast<std::size_t>(bytes->size()) > limit)
        return tooLarge();
    return bytes;
}

} // namespace silk
