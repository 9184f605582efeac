#include "pathhelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Without an application object Qt knows no application name and would put
// the data of every program straight into the generic data directory; use the
// name Qt derives once the application exists: the program file's base name.
QString AppDataWithoutApplication()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(base + "/" + QFileInfo(exe).baseName());
}

QString ExistingPath(const QString &dir, const QString &name)
{
    if (dir.isEmpty())
        return QString();
    const QString path = QDir::cleanPath(dir + "/" + name);
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace

QString PathHelper::GetAppDataLocation()
{
    if (QCoreApplication::applicationName().isEmpty())
        return AppDataWithoutApplication();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString PathHelper::GetWritePath(const QString &name)
{
    const QString dir = GetAppDataLocation();
    // The per-user data folder may itself be missing on a new account, so the
    // whole path up to the application directory is made.
    if (!QFileInfo::exists(dir) && !QDir().mkpath(dir))
        qCritical() << "[PathHelper] create directory failed:" << dir;
    return QDir::cleanPath(dir + "/" + name);
}

bool PathHelper::CreateWriteDirectory(const QString &name)
{
    const QString path = GetWritePath(name);
    qDebug() << "[PathHelper] create write directory:" << path;
    if (QFileInfo::exists(path) || QDir().mkdir(path))
        return true;
    qCritical() << "[PathHelper] create directory failed:" << path;
    return false;
}

QString PathHelper::GetInstalledDataLocation()
{
    if (QCoreApplication::instance()) {
        const QString beside = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/"
                                               + QStringLiteral(PENNARO_DATADIR_FROM_PROGRAM));
        if (QFileInfo(beside).isDir())
            return beside;
    }
    return QStringLiteral(PENNARO_INSTALL_DATADIR);
}

QString PathHelper::GetResourcePath(const QString &name)
{
    const QString dirs[] = {
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString(),
        GetInstalledDataLocation(),
        GetAppDataLocation(),
    };
    for (const QString &dir : dirs) {
        const QString path = ExistingPath(dir, name);
        if (!path.isNull())
            return path;
    }
    return QString();
}

QString PathHelper::GetUrlExtension(const QString &url)
{
    const QString fileName = QUrl(url).fileName(QUrl::FullyDecoded);
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}
