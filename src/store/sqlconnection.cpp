#include "sqlconnection.h"

#include <QDebug>

#include <sqlite3.h>

#include "sqlstatementcache.h"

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
    statements_ = std::make_shared<SqlStatementCache>();
    UseRollbackJournal();
    return true;
}

void SqlConnection::UseRollbackJournal()
{
    // A write that is cut off (the process killed, the machine losing power)
    // must leave every row as it was before the write or after it. A rollback
    // journal deleted at commit, with full syncs, does that, and keeps the
    // database one file. Set on every open: the mode a file was left in by
    // another program would otherwise stay. A file that is not a database
    // refuses the statements; the schema check after the open reports it.
    char *error = nullptr;
    if (sqlite3_exec(db_, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr,
            nullptr, &error)
        != SQLITE_OK) {
        qWarning() << "[SqlConnection] journal settings refused:" << path_ << error;
    }
    sqlite3_free(error);
}
