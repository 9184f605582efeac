/*
 * Keeps the program's files private to its user. RestrictNewFiles sets the process umask to 077.
 * ProtectDirectories passes the data directory to MakePrivateDirectory, and the cache directory
 * too when the application has a name. MakePrivateDirectory creates the directory, then clears its
 * group and other bits.
 */
#include "privatefiles.h"

#include "pathhelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace Core {

void PrivateFiles::RestrictNewFiles()
{
    umask(077);
}

void PrivateFiles::ProtectDirectories()
{
    MakePrivateDirectory(PathHelper::GetAppDataLocation());
    // Without an application name the cache location is the user's whole
    // cache directory, which is not ours to change.
    if (!QCoreApplication::applicationName().isEmpty())
        MakePrivateDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

bool PrivateFiles::MakePrivateDirectory(const QString &dir)
{
    if (dir.isEmpty())
        return false;
    // The mask is narrowed only around mkpath so that parents made here get 0700, and the caller's
    // previous mask is put back afterwards.
    const mode_t previous = umask(077);
    const bool made = QDir().mkpath(dir);
    umask(previous);
    if (!made) {
        qCritical() << "[PrivateFiles] cannot make the directory" << dir;
        return false;
    }
    const QByteArray path = QFile::encodeName(dir);
    struct stat info = {};
    if (stat(path.constData(), &info) != 0) {
        qCritical() << "[PrivateFiles] cannot read the mode of" << dir << ":" << std::strerror(errno);
        return false;
    }
    // When no group or other bit is set there is nothing to change. For example, mode 0755 gives
    // 0755 & 077 = 055, so chmod runs with 0755 & 0700 = 0700.
    if ((info.st_mode & 077) == 0)
        return true;
    if (chmod(path.constData(), info.st_mode & 0700) != 0) {
        qCritical() << "[PrivateFiles] cannot make" << dir << "private:" << std::strerror(errno);
        return false;
    }
    qInfo() << "[PrivateFiles] made" << dir << "private";
    return true;
}

} // namespace Core
