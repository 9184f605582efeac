/*
 * Builds each store path inside the application data directory, creating that directory on every
 * call first.
 */
#include "writepath.h"

#include <QDir>
#include <QStandardPaths>

namespace pennaro {

QString StoreWritePath(const QString &name)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return QDir::cleanPath(dir + QLatin1Char('/') + name);
}

} // namespace pennaro
