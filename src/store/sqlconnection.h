#pragma once

#include <memory>

#include <QString>

struct sqlite3;
class SqlStatementCache;

// A handle on the per-user SQLite database, shaped like Qt's connection value:
// a plain value copied freely into every query and into tasks for the IO
// worker. Copies share the handle; nothing closes it, so it stays open until
// the process ends. open() uses SQLite's serialized mode, so copies may be
// used from several threads at once.
class SqlConnection
{
public:
    SqlConnection() = default;

    // A new empty connection; the driver and connection names are accepted
    // for the callers' sake and otherwise ignored.
    static SqlConnection addDatabase(const QString &driver, const QString &connection_name);

    void setDatabaseName(const QString &path) { path_ = path; }
    QString databaseName() const { return path_; }

    // Opens (creating when missing) the file at the path, with a rollback
    // journal and full syncs, so that a write cut off by a kill or a power
    // loss leaves each row whole (old or new). False when the path is empty
    // or SQLite refuses the file; the handle stays null then.
    bool open();
    bool isOpen() const { return db_ != nullptr; }

    sqlite3 *handle() const { return db_; }
    // The statements kept prepared on this handle (SqlQuery::execPrepared),
    // shared by every copy; null while the connection is not open. Used
    // only with the connection's mutex held.
    SqlStatementCache *statements() const { return statements_.get(); }

private:
    void UseRollbackJournal();

    QString path_;
    sqlite3 *db_ = nullptr;
    std::shared_ptr<SqlStatementCache> statements_;
};
