#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include "sqlconnection.h"

struct sqlite3_stmt;

// SQLite's code and message for one failed call.
class SqlError
{
public:
    SqlError() = default;
    SqlError(int code, const QString &text)
        : code_(code)
        , text_(text)
    {
    }

    int code() const { return code_; }
    QString text() const { return text_; }
    bool isValid() const { return code_ != 0; }

    bool operator==(const SqlError &o) const { return code_ == o.code_ && text_ == o.text_; }
    bool operator!=(const SqlError &o) const { return !(*this == o); }

private:
    int code_ = 0;
    QString text_;
};

// One statement (or one script of statements) run on a connection, shaped
// like Qt's query class. A query belongs to the thread that made it; several
// queries on copies of one connection may run on different threads at once.
//
// Usage: exec() one text, then for a statement that returns rows loop on
// next() and read columns with value(); the destructor or finish() releases
// the statement.
class SqlQuery
{
public:
    explicit SqlQuery(const SqlConnection &db);
    virtual ~SqlQuery();
    SqlQuery(const SqlQuery &) = delete;
    SqlQuery &operator=(const SqlQuery &) = delete;

    // Runs the statements of `sql` in order. `values` bind to the "?"
    // parameters in the order they appear across the statements: an invalid
    // QVariant binds NULL, a QString or QByteArray binds text (UTF-8), an
    // integer binds a 64-bit integer. A statement that returns rows (a
    // select, whatever its spelling) must come last: it is kept for next()
    // and runs when next() is first called; every other statement runs at
    // once. False, with SQLite's message logged and kept for lastError(),
    // when a statement fails or the values do not match the parameters.
    bool exec(const QString &sql, const QVariantList &values = {});

    // Runs one statement that returns no rows, like exec(), with the
    // statement kept prepared on the connection for the next call with the
    // same text (from any thread): for a statement run for many rows. False,
    // logged and kept for lastError(), as exec(); also when `sql` is not
    // exactly one statement or returns rows.
    bool execPrepared(const QString &sql, const QVariantList &values);

    // True when the held statement produced one more row. False once the
    // rows are exhausted (and on every later call), on an error (kept for
    // lastError(), not logged) and when no statement is held.
    bool next();

    // The current row's column with exactly that name: a qint64 for an
    // integer, a QString for text, an invalid QVariant for anything else
    // (real, blob, NULL), for an unknown name and when no statement is held.
    QVariant value(const QString &column) const;

    // Releases the held statement, if any.
    void finish();

    // The error of this query's last failed call; a default SqlError when
    // none failed. Errors other threads meet on the shared connection are
    // never reported here.
    SqlError lastError() const { return error_; }

private:
    bool ExecLocked(const QByteArray &sql, const QVariantList &values);
    // The connection's kept statement for `sql`, prepared now when there is
    // none; null (the error kept) when it cannot be. Connection locked.
    sqlite3_stmt *KeptStatement(const QString &sql);
    bool Bind(sqlite3_stmt *stmt, const QVariantList &values, int *next_value);
    bool StepToEnd(sqlite3_stmt *stmt);
    bool Fail(int code, const QString &text);
    bool FailValueCount(int given, int wanted);
    // Keeps and logs the connection's error; call with the connection locked.
    bool FailFromSqlite();
    void CaptureError();

    SqlConnection db_;
    sqlite3_stmt *stmt_ = nullptr;
    bool at_end_ = false;
    SqlError error_;
};
