/*
 * Creates and checks the notebook schema. RunSqlScript reads the whole device as UTF-8, splits it
 * at ";" and runs each non-blank piece through one query. InspectNoteSchema asks sqlite_master
 * about each of the three tables and, for each table present, whether one row can be read, then
 * folds the answers into a NoteSchema.
 */
#include "sqlscript.h"

#include <QDebug>
#include <QIODevice>
#include <QStringList>
#include <QTextStream>

#include <optional>

#include "sqlquery.h"

void RunSqlScript(QIODevice *script, SqlQuery &query)
{
    if (!script->open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(script);
    stream.setCodec("UTF-8");
    const QStringList statements = stream.readAll().split(QLatin1Char(';'));
    for (const QString &statement : statements) {
        if (statement.trimmed().isEmpty())
            continue;
        if (!query.exec(statement))
            qFatal("One of the query failed to execute. Error detail: %s",
                qUtf8Printable(query.lastError().text()));
        // Releases any statement exec kept for rows, so the query holds nothing after the script.
        query.finish();
    }
}

namespace {

const char *const kNoteTables[] = { "course", "chapter", "section" };

// Whether the table exists; empty when the file cannot be read.
std::optional<bool> TableExists(const SqlConnection &db, const QString &table)
{
    SqlQuery query(db);
    // Empty when the query or its one row fails, as on a file that is not a database.
    if (!query.exec(QStringLiteral("select count(*) as n from sqlite_master where type='table' "
                                   "and name=?"),
            { table })
        || !query.next())
        return std::nullopt;
    return query.value(QStringLiteral("n")).toLongLong() > 0;
}

bool TableHasRows(const SqlConnection &db, const QString &table)
{
    // The name comes from our own list above, never from outside.
    SqlQuery query(db);
    // A failing query also counts as no rows.
    return query.exec(QStringLiteral("select 1 as one from \"%1\" limit 1").arg(table))
        && query.next();
}

} // namespace

NoteSchema InspectNoteSchema(const SqlConnection &db)
{
    bool missing = false;
    bool rows = false;
    for (const char *name : kNoteTables) {
        const QString table = QString::fromLatin1(name);
        const std::optional<bool> exists = TableExists(db, table);
        if (!exists)
            return NoteSchema::Unreadable;
        if (!*exists)
            missing = true;
        else if (TableHasRows(db, table))
            rows = true;
    }
    // For example, with "section" missing and a row in "chapter" the result is MissingWithData;
    // with all three missing it is Missing.
    if (!missing)
        return NoteSchema::Complete;
    return rows ? NoteSchema::MissingWithData : NoteSchema::Missing;
}
