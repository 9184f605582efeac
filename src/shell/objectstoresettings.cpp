/*
 * Loads the object store's endpoint, bucket, public host and access key from a small key=value
 * file. Load accepts only a regular file that is not a symbolic link, belongs to the effective
 * user, has no group or other permission bits, and is at most 64 KiB. Parse then fills the fields
 * line by line, rejects any unknown line, and derives the public host when none is given. Each
 * failure returns nullopt with a reason written through why, which must not be null.
 */
#include "objectstoresettings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings file is a few lines; anything bigger is not one.
constexpr qint64 kMaxSettingsBytes = 64 * 1024;

// Reads the file only when it is the user's alone. Opened first and checked
// through the descriptor, so the file checked is the file read.
bool ReadPrivateFile(const QString &path, QByteArray *out, QString *why)
{
    // O_NOFOLLOW makes the open fail when the path itself is a symbolic link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *why = QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok)
        *why = QStringLiteral("cannot examine %1").arg(path);
    else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        *why = QStringLiteral("%1 is ignored: it must be a file of this user with mode 0600")
                   .arg(path);
        ok = false;
    } else if (info.st_size > kMaxSettingsBytes) {
        *why = QStringLiteral("%1 is too large").arg(path);
        ok = false;
    }
    if (ok) {
        QFile file;
        // DontCloseHandle leaves the descriptor to the close below, so it is closed exactly once
        // on every path.
        ok = file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
        if (ok)
            *out = file.read(kMaxSettingsBytes + 1);
        if (!ok)
            *why = QStringLiteral("cannot read %1").arg(path);
    }
    ::close(fd);
    return ok;
}

} // namespace

QString ObjectStoreSettings::DefaultPath()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/pennaro/objectstore.conf"));
}

std::optional<ObjectStoreSettings> ObjectStoreSettings::Load(const QString &path, QString *why)
{
    QByteArray text;
    if (!ReadPrivateFile(path, &text, why))
        return std::nullopt;
    return Parse(text, why);
}

std::optional<ObjectStoreSettings> ObjectStoreSettings::Parse(const QByteArray &text, QString *why)
{
    ObjectStoreSettings settings;
    int number = 0;
    for (const QByteArray &raw : text.split('\n')) {
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // A line with no '=' gets an empty name, which matches no setting and is rejected; for
        // "bucket = notes" the name is "bucket" and the value "notes".
        const int equals = line.indexOf('=');
        const QByteArray name = equals < 0 ? QByteArray() : line.left(equals).trimmed();
        const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
        QString *field = name == "endpoint"  ? &settings.endpoint
            : name == "bucket"               ? &settings.bucket
            : name == "public_host"          ? &settings.publicHost
            : name == "access_key_id"        ? &settings.keyId
            : name == "access_key_secret"    ? &settings.secret
                                             : nullptr;
        if (!field) {
            // The line is not quoted: it may be a mistyped secret.
            *why = QStringLiteral("line %1 is not a known setting").arg(number);
            return std::nullopt;
        }
        *field = value;
    }
    if (settings.endpoint.isEmpty() || settings.keyId.isEmpty() || settings.secret.isEmpty()
        || settings.bucket.isEmpty()) {
        *why = QStringLiteral("endpoint, bucket, access_key_id and access_key_secret must be set");
        return std::nullopt;
    }
    if (settings.publicHost.isEmpty()) {
        // fromUserInput accepts an endpoint without a scheme, so a bare host still yields a host
        // name.
        const QUrl endpoint = QUrl::fromUserInput(settings.endpoint);
        settings.publicHost = settings.bucket + QLatin1Char('.') + endpoint.host();
    }
    return settings;
}
