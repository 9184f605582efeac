#pragma once

#include <QHash>
#include <QString>

struct sqlite3_stmt;

// The statements one connection keeps prepared, by their SQL text, so that a
// statement run for every row (a page's save during a sync) is compiled
// once. The cache owns them and finalizes them when it goes. Not locked:
// its users hold the connection's mutex, which also serializes the use of
// each statement.
class SqlStatementCache
{
public:
    SqlStatementCache() = default;
    ~SqlStatementCache();
    SqlStatementCache(const SqlStatementCache &) = delete;
    SqlStatementCache &operator=(const SqlStatementCache &) = delete;

    // The statement kept for `sql`; null when none is.
    sqlite3_stmt *Find(const QString &sql) const { return statements_.value(sql); }
    // Takes ownership of a statement prepared from `sql`.
    void Keep(const QString &sql, sqlite3_stmt *statement);

private:
    QHash<QString, sqlite3_stmt *> statements_;
};
