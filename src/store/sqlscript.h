#pragma once

#include <QString>

class QIODevice;
class SqlConnection;
class SqlQuery;

// Runs a schema script statement by statement on `query`: the text is split
// at every ";" (no statement or comment holds one otherwise), blank parts are
// skipped and each other part runs on its own. A device that cannot be opened
// runs nothing. A failing statement is fatal: a database left with half its
// tables would lose every later save.
void RunSqlScript(QIODevice *script, SqlQuery &query);

// What the notebook tables "course", "chapter" and "section" of an open
// database look like, read from sqlite_master and the tables themselves.
enum class NoteSchema {
    Complete, // all three exist
    Missing, // some or all are missing and those that exist hold no rows:
             // a new, zero-byte or half-made file that the script may (re)make
    MissingWithData, // some are missing but another holds rows: left alone
    Unreadable, // the file cannot be read as a database
};
NoteSchema InspectNoteSchema(const SqlConnection &db);
