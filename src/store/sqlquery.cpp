/*
 * Runs SQL on a shared SQLite connection through a Qt-style query. exec prepares the UTF-8 text
 * one statement at a time and binds the values across all of them in order. It steps every
 * statement to its end except a final one that returns rows, which is kept in stmt_ for next() and
 * value(). execPrepared instead takes one statement from the connection's cache and resets it
 * after each run. Each step that touches the handle holds ConnectionLock, so the error
 * CaptureError reads is this call's own, and Fail and FailFromSqlite store it in error_ and log
 * it.
 */
#include "sqlquery.h"

#include <QDebug>

#include <sqlite3.h>

#include "sqlstatementcache.h"

namespace {

// Holds the connection's own (recursive) mutex so that a call and the reading
// of its error message are one step: otherwise another thread's failure on
// the shared connection could overwrite the message in between.
class ConnectionLock
{
public:
    // sqlite3_db_mutex gives the mutex SQLite itself takes inside each call on this connection, so
    // those calls still work while this lock is held.
    explicit ConnectionLock(sqlite3 *db)
        : mutex_(sqlite3_db_mutex(db))
    {
        sqlite3_mutex_enter(mutex_);
    }
    ~ConnectionLock() { sqlite3_mutex_leave(mutex_); }
    ConnectionLock(const ConnectionLock &) = delete;
    ConnectionLock &operator=(const ConnectionLock &) = delete;

private:
    sqlite3_mutex *mutex_;
};

// True when only blanks, comments and empty statements are left.
bool IsBlankSql(const char *p, const char *end)
{
    while (p < end) {
        if (*p == ';' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f') {
            ++p;
        } else if (p + 1 < end && p[0] == '-' && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
        } else if (p + 1 < end && p[0] == '/' && p[1] == '*') {
            p += 2;
            while (p + 1 < end && !(p[0] == '*' && p[1] == '/'))
                ++p;
            p = qMin(p + 2, end);
        } else {
            return false;
        }
    }
    return true;
}

int BindOne(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (!value.isValid())
        return sqlite3_bind_null(stmt, index);
    switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QByteArray bytes
            = value.type() == QVariant::String ? value.toString().toUtf8() : value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `bytes` is
        // destroyed when this returns.
        return sqlite3_bind_text(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong());
    default:
        // Other types, such as a double, get SQLITE_MISMATCH as a marker, which Bind turns into a
        // message naming the type.
        return SQLITE_MISMATCH;
    }
}

} // namespace

SqlQuery::SqlQuery(const SqlConnection &db)
    : db_(db)
{
}

SqlQuery::~SqlQuery()
{
    finish();
}

bool SqlQuery::exec(const QString &sql, const QVariantList &values)
{
    finish();
    error_ = SqlError();
    if (!db_.handle())
        return Fail(SQLITE_MISUSE, QStringLiteral("database is not open"));
    // The lock covers the whole script, so another thread's statements on the connection cannot
    // run between these ones.
    ConnectionLock lock(db_.handle());
    return ExecLocked(sql.toUtf8(), values);
}

bool SqlQuery::ExecLocked(const QByteArray &sql, const QVariantList &values)
{
    const char *tail = sql.constData();
    const char *const end = tail + sql.size();
    // Counts the values used by earlier statements, so the second statement's first "?" takes the
    // value after the first statement's last.
    int next_value = 0;
    while (!IsBlankSql(tail, end)) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db_.handle(), tail, static_cast<int>(end - tail), &stmt, &tail)
            != SQLITE_OK) {
            return FailFromSqlite();
        }
        if (!stmt)
            break;
        const bool last = IsBlankSql(tail, end);
        if (!Bind(stmt, values, &next_value)) {
            sqlite3_finalize(stmt);
            return false;
        }
        // Unused values are an error: three values, a last statement with two parameters and none
        // before it fail as "3 values given for 2 parameters".
        if (last && next_value != values.size()) {
            sqlite3_finalize(stmt);
            return FailValueCount(values.size(), next_value);
        }
        // The last statement keeps its rows for next(); anything before it
        // runs to its end as a script would.
        if (last && sqlite3_column_count(stmt) > 0) {
            stmt_ = stmt;
            return true;
        }
        // This also covers a row-returning statement that is not last: its rows are stepped
        // through and dropped.
        const bool ok = StepToEnd(stmt);
        sqlite3_finalize(stmt);
        if (!ok)
            return false;
    }
    // Reached when the text ends without a kept statement; leftover values still fail, so exec("",
    // {1}) gives "1 values given for 0 parameters".
    return next_value == values.size() || FailValueCount(values.size(), next_value);
}

bool SqlQuery::execPrepared(const QString &sql, const QVariantList &values)
{
    finish();
    error_ = SqlError();
    if (!db_.handle())
        return Fail(SQLITE_MISUSE, QStringLiteral("database is not open"));
    ConnectionLock lock(db_.handle());
    sqlite3_stmt *stmt = KeptStatement(sql);
    if (!stmt)
        return false;
    int next_value = 0;
    const bool ok = Bind(stmt, values, &next_value)
        && (next_value == values.size() || FailValueCount(values.size(), next_value))
        && StepToEnd(stmt);
    // Ready for the next call, holding neither a lock nor the values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

sqlite3_stmt *SqlQuery::KeptStatement(const QString &sql)
{
    SqlStatementCache *cache = db_.statements();
    // Keys are the exact text, so the same statement with other spacing is prepared and kept a
    // second time.
    if (sqlite3_stmt *kept = cache->Find(sql))
        return kept;
    const QByteArray text = sql.toUtf8();
    const char *const end = text.constData() + text.size();
    const char *tail = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(
            db_.handle(), text.constData(), text.size(), SQLITE_PREPARE_PERSISTENT, &stmt, &tail)
        != SQLITE_OK) {
        FailFromSqlite();
        return nullptr;
    }
    // Refuses blank text (no statement), a second statement after the first, and a statement that
    // returns rows; finalizing a null statement does nothing.
    if (!stmt || !IsBlankSql(tail, end) || sqlite3_column_count(stmt) > 0) {
        sqlite3_finalize(stmt);
        Fail(SQLITE_MISUSE, QStringLiteral("not one statement without rows: %1").arg(sql));
        return nullptr;
    }
    cache->Keep(sql, stmt);
    return stmt;
}

bool SqlQuery::Bind(sqlite3_stmt *stmt, const QVariantList &values, int *next_value)
{
    const int count = sqlite3_bind_parameter_count(stmt);
    // Checked before anything is bound: one value for a statement with two parameters fails as "1
    // values given for 2 parameters".
    if (*next_value + count > values.size())
        return FailValueCount(values.size(), *next_value + count);
    for (int i = 1; i <= count; ++i) {
        const QVariant &value = values.at((*next_value)++);
        const int rc = BindOne(stmt, i, value);
        if (rc == SQLITE_MISMATCH)
            return Fail(rc, QStringLiteral("cannot bind a value of type %1").arg(value.typeName()));
        if (rc != SQLITE_OK) {
            return FailFromSqlite();
        }
    }
    return true;
}

bool SqlQuery::StepToEnd(sqlite3_stmt *stmt)
{
    int rc;
    do {
        rc = sqlite3_step(stmt);
    } while (rc == SQLITE_ROW);
    if (rc == SQLITE_DONE)
        return true;
    return FailFromSqlite();
}

bool SqlQuery::next()
{
    if (!stmt_ || at_end_)
        return false;
    // Takes its own lock, since the rows are stepped after exec has released its lock.
    ConnectionLock lock(db_.handle());
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    // Stepping a finished statement again would run it anew.
    at_end_ = true;
    if (rc != SQLITE_DONE)
        CaptureError();
    return false;
}

QVariant SqlQuery::value(const QString &column) const
{
    if (!stmt_)
        return QVariant();
    // Columns are matched by exact name on every call with a linear scan; with two columns of one
    // name the first wins, so callers alias with "as".
    const int count = sqlite3_column_count(stmt_);
    for (int i = 0; i < count; ++i) {
        if (QString::fromUtf8(sqlite3_column_name(stmt_, i)) != column)
            continue;
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt_, i)));
        case SQLITE_TEXT: {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, i)));
        }
        default:
            return QVariant();
        }
    }
    return QVariant();
}

void SqlQuery::finish()
{
    if (!stmt_)
        return;
    ConnectionLock lock(db_.handle());
    if (sqlite3_finalize(stmt_) != SQLITE_OK)
        qDebug().noquote() << QString::fromUtf8(sqlite3_errmsg(db_.handle()));
    stmt_ = nullptr;
    // Reset so that the statement the next exec keeps can be stepped.
    at_end_ = false;
}

bool SqlQuery::Fail(int code, const QString &text)
{
    error_ = SqlError(code, text);
    qDebug().noquote() << text;
    return false;
}

bool SqlQuery::FailFromSqlite()
{
    CaptureError();
    qDebug().noquote() << error_.text();
    return false;
}

bool SqlQuery::FailValueCount(int given, int wanted)
{
    return Fail(
        SQLITE_RANGE, QStringLiteral("%1 values given for %2 parameters").arg(given).arg(wanted));
}

void SqlQuery::CaptureError()
{
    // The connection's latest code and message; they belong to this query only because every
    // caller has held the lock since the failing call.
    error_
        = SqlError(sqlite3_errcode(db_.handle()), QString::fromUtf8(sqlite3_errmsg(db_.handle())));
}
