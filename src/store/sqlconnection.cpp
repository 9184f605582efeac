#include "sqlconnection.h"

#include <QDebug>

#include <sqlite3.h>

SqlConnection SqlConnection::addDatabase(const QString &driver, const QString &connection_name)
{
    Q_UNUSED(driver)
    Q_UNUSED(connection_name)
    return SqlConnection();
}

bool SqlConnection::open()
{
    if (path_.isEmpty())
        return false;
    // Serialized mode: the IO worker writes pages on this connection while
    // the main thread runs every other statement on it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_SHAREDCACHE
        | SQLITE_OPEN_FULLMUTEX;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path_.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        qWarning() << "[SqlConnection] open failed:" << path_
                   << (db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::number(rc));
        // A failed open may still hand back a handle that must be released.
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    return true;
}
