/*
 * Owns prepared statements keyed by SQL text; Keep finalizes any statement it replaces, and the
 * destructor finalizes the rest.
 */
#include "sqlstatementcache.h"

#include <sqlite3.h>

SqlStatementCache::~SqlStatementCache()
{
    for (sqlite3_stmt *statement : qAsConst(statements_))
        sqlite3_finalize(statement);
}

void SqlStatementCache::Keep(const QString &sql, sqlite3_stmt *statement)
{
    sqlite3_stmt *&kept = statements_[sql];
    sqlite3_finalize(kept);
    kept = statement;
}
