// The SQL wrapper on real database files in the test's private home.
#include <atomic>
#include <thread>

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "logcapture.h"
#include "store/sqlquery.h"
#include "testhome.h"

namespace {

// Each call registers a QSQLITE connection named "note" on a file under the test home. EXPECT is
// used instead of ASSERT because a helper that returns a value cannot use ASSERT.
SqlConnection OpenDb(const QString &name = "query.sqlite")
{
    SqlConnection db = SqlConnection::addDatabase("QSQLITE", "note");
    db.setDatabaseName(pennaro::test::TestHomePath() + "/" + name);
    EXPECT_TRUE(db.open());
    return db;
}

// Steps the query to its end, so a later next() on it returns false.
int CountRows(SqlQuery &query)
{
    int rows = 0;
    while (query.next())
        ++rows;
    return rows;
}

// The db member opens when the fixture is built, before SetUp runs. SetUp then fills t with two
// rows, one column per SQLite storage class: integer, text, real, blob and null.
class SqlQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SqlQuery query(db);
        ASSERT_TRUE(query.exec("create table t(i integer, s text, r real, b blob, n text);"
                               "insert into t values(7, 'seven', 1.5, x'01', null);"
                               "insert into t values(8, 'eight', 2.5, x'02', null)"));
    }

    SqlConnection db = OpenDb();
};

// No database name is set, so opening fails and no raw SQLite handle is left behind.
TEST(SqlConnection, OpenWithoutPathFails)
{
    SqlConnection db = SqlConnection::addDatabase("QSQLITE", "note");
    EXPECT_FALSE(db.open());
    EXPECT_EQ(db.handle(), nullptr);
}

TEST(SqlConnection, OpenCreatesMissingFile)
{
    const QString path = pennaro::test::TestHomePath() + "/new.sqlite";
    ASSERT_FALSE(QFile::exists(path));
    SqlConnection db;
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open());
    EXPECT_TRUE(QFile::exists(path));
}

// The test home is a directory, so SQLite cannot open it as a database file.
TEST(SqlConnection, OpenFailsOnADirectory)
{
    SqlConnection db;
    db.setDatabaseName(pennaro::test::TestHomePath());
    EXPECT_FALSE(db.open());
    EXPECT_EQ(db.handle(), nullptr);
}

// exec must see each of these as returning rows, whatever the case, leading whitespace, comment,
// trailing semicolon or CTE prefix; each one gives both rows of t.
TEST_F(SqlQueryTest, EverySpellingOfASelectReturnsItsRows)
{
    for (const char *sql : { "select * from t", "SELECT * FROM t", "  select * from t",
             "\n\tSelect * from t;", "-- rows\nselect * from t",
             "with x as "
             "(select * from t) select * from x" }) {
        SqlQuery query(db);
        ASSERT_TRUE(query.exec(sql)) << sql;
        EXPECT_EQ(CountRows(query), 2) << sql;
    }
}

TEST_F(SqlQueryTest, NextAfterTheLastRowStaysFalse)
{
    SqlQuery query(db);
    ASSERT_TRUE(query.exec("select * from t where i=7"));
    EXPECT_TRUE(query.next());
    EXPECT_FALSE(query.next());
    EXPECT_FALSE(query.next());
    EXPECT_FALSE(query.next());
}

// Only integers and text come back. Real, blob and null columns, unknown names and reads before
// the first next() all give an invalid QVariant.
TEST_F(SqlQueryTest, ValueReadsIntegersAndTextOnly)
{
    SqlQuery query(db);
    ASSERT_TRUE(query.exec("select * from t order by i"));
    EXPECT_FALSE(query.value("i").isValid()) << "no row yet";
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value("i").userType(), QMetaType::LongLong);
    EXPECT_EQ(query.value("i").toLongLong(), 7);
    EXPECT_EQ(query.value("s").userType(), QMetaType::QString);
    EXPECT_EQ(query.value("s").toString(), "seven");
    EXPECT_FALSE(query.value("r").isValid());
    EXPECT_FALSE(query.value("b").isValid());
    EXPECT_FALSE(query.value("n").isValid());
    EXPECT_FALSE(query.value("I").isValid()) << "names compare case-sensitively";
    EXPECT_FALSE(query.value("missing").isValid());
}

// A query with no statement has no rows, and neither does an update run through exec.
TEST_F(SqlQueryTest, QueryWithoutStatementHasNoRows)
{
    SqlQuery query(db);
    EXPECT_FALSE(query.next());
    EXPECT_FALSE(query.value("i").isValid());
    ASSERT_TRUE(query.exec("update t set i=i+1"));
    EXPECT_FALSE(query.next());
}

// Semicolons inside comments do not split statements, and empty statements are skipped. Worked
// example: u holds 1 and then 1+1=2, so the sum is 3.
TEST_F(SqlQueryTest, ScriptRunsEveryStatementInOrder)
{
    SqlQuery query(db);
    ASSERT_TRUE(query.exec("-- a comment; with a semicolon in it\n"
                           "create table u(v);\n insert into u values(1);\n"
                           "/* block; comment */ insert into u select v+1 from u;\n;\n"));
    ASSERT_TRUE(query.exec("select sum(v) as total from u"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value("total").toLongLong(), 3);
}

TEST_F(SqlQueryTest, FailedStatementIsLoggedAndReported)
{
    pennaro::test::LogCapture log;
    SqlQuery query(db);
    EXPECT_FALSE(query.exec("insert into missing values(1)"));
    EXPECT_TRUE(log.lines().contains("no such table: missing"));
    EXPECT_EQ(query.lastError().code(), SQLITE_ERROR);
    EXPECT_EQ(query.lastError().text(), "no such table: missing");

    EXPECT_FALSE(query.exec("select * from also_missing"));
    EXPECT_EQ(query.lastError().text(), "no such table: also_missing");
    EXPECT_TRUE(query.exec("select * from t"));
    EXPECT_FALSE(query.lastError().isValid()) << "a later success clears the error";
}

// The first insert stays and the third never runs, so only the row with i=1 is counted.
TEST_F(SqlQueryTest, ScriptStopsAtTheFailingStatement)
{
    SqlQuery query(db);
    EXPECT_FALSE(query.exec("insert into t(i) values(1); insert into nowhere values(2); "
                            "insert into t(i) values(3)"));
    ASSERT_TRUE(query.exec("select count(*) as n from t where i in (1, 3)"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value("n").toLongLong(), 1);
}

// The id 1<<40 needs more than 32 bits. The texts cover %-placeholders that QString::arg would
// rewrite, quotes, an injection attempt, CJK, an embedded NUL, empty text and "?". The final count
// shows that t was never dropped.
TEST_F(SqlQueryTest, BoundValuesRoundTripExactly)
{
    const QStringList texts { "it's", "100%1", "100%10", "'); drop table t; --", "中文 笔记",
        QString("nul%1inside").arg(QChar(0)), "", "?" };
    for (const QString &text : texts) {
        SqlQuery query(db);
        ASSERT_TRUE(query.exec("insert into t(i, s) values(?, ?)", { qint64(1) << 40, text }));
        ASSERT_TRUE(query.exec("select s from t where s=? and i=?", { text, qint64(1) << 40 }));
        ASSERT_TRUE(query.next()) << text.toStdString();
        EXPECT_EQ(query.value("s").toString(), text);
        ASSERT_TRUE(query.exec("delete from t where i=?", { qint64(1) << 40 }));
    }
    SqlQuery query(db);
    ASSERT_TRUE(query.exec("select count(*) as n from sqlite_master where name='t'"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value("n").toLongLong(), 1);
}

// Too few values fail with SQLITE_RANGE, too many values fail, and a double cannot be bound. The
// count stays at the fixture's 2.
TEST_F(SqlQueryTest, ValuesMustMatchTheParameters)
{
    SqlQuery query(db);
    EXPECT_FALSE(query.exec("insert into t(i, s) values(?, ?)", { 1 }));
    EXPECT_EQ(query.lastError().code(), SQLITE_RANGE);
    EXPECT_FALSE(query.exec("insert into t(i) values(?)", { 1, 2 }));
    EXPECT_FALSE(query.exec("insert into t(r) values(?)", { QVariant(2.5) }));
    ASSERT_TRUE(query.exec("select count(*) as n from t"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value("n").toLongLong(), 2) << "nothing half-bound was written";
}

// An invalid QVariant binds as NULL and reads back invalid; a QByteArray binds as text.
TEST_F(SqlQueryTest, NullAndTextBindAsThemselves)
{
    SqlQuery query(db);
    ASSERT_TRUE(query.exec("insert into t(i, s) values(?, ?)", { 9, QVariant() }));
    ASSERT_TRUE(query.exec("insert into t(i, s) values(?, ?)", { 10, QByteArray("bytes") }));
    ASSERT_TRUE(query.exec("select s from t where i=9"));
    ASSERT_TRUE(query.next());
    EXPECT_FALSE(query.value("s").isValid());
    ASSERT_TRUE(query.exec("select s from t where i=10"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value("s").toString(), "bytes");
}

// Each thread's failures are reported to that thread's query only, although
// both share one connection and SQLite keeps one error message per connection.
TEST_F(SqlQueryTest, LastErrorBelongsToTheFailingQuery)
{
    std::atomic<int> wrong { 0 };
    // Each thread runs 300 failing queries on its own missing table and counts any error text that
    // names the other thread's table.
    auto fail_repeatedly = [this, &wrong](const QString &table) {
        for (int i = 0; i < 300; ++i) {
            SqlQuery query(db);
            query.exec("select * from " + table);
            if (query.lastError().text() != "no such table: " + table)
                ++wrong;
        }
    };
    std::thread a(fail_repeatedly, QString("missing_a"));
    std::thread b(fail_repeatedly, QString("missing_b"));
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

// One connection shared by two threads: a select being stepped on one while
// the other writes. Serialized mode keeps both correct.
TEST_F(SqlQueryTest, SelectSteppedWhileAnotherThreadWrites)
{
    {
        // A recursive CTE fills big with the values 1 to 2000.
        SqlQuery query(db);
        ASSERT_TRUE(query.exec("create table big(v integer); create table log(v integer);"
                               "with recursive n(v) as (select 1 union all select v+1 from n "
                               "where v<2000) insert into big select v from n"));
    }
    std::atomic<bool> reading { true };
    std::thread writer([this, &reading] {
        SqlQuery query(db);
        int written = 0;
        // The writer keeps inserting while the reader is stepping, and writes at least 50 rows
        // even if the reader finishes first.
        while (reading.load() || written < 50) {
            EXPECT_TRUE(query.exec("insert into log values(?)", { written }));
            ++written;
        }
    });
    qint64 sum = 0;
    int rows = 0;
    {
        SqlQuery query(db);
        ASSERT_TRUE(query.exec("select v from big"));
        while (query.next()) {
            sum += query.value("v").toLongLong();
            ++rows;
        }
    }
    reading = false;
    writer.join();
    EXPECT_EQ(rows, 2000);
    // The sum of 1 to 2000 is 2000*2001/2 = 2001000, so any skipped or repeated row changes it.
    EXPECT_EQ(sum, 2000LL * 2001 / 2);
    SqlQuery query(db);
    ASSERT_TRUE(query.exec("select count(*) as n from log"));
    ASSERT_TRUE(query.next());
    EXPECT_GE(query.value("n").toLongLong(), 50);
}

// Counts the rows of t that match the given where clause.
qint64 Count(const SqlConnection &db, const QString &where)
{
    SqlQuery query(db);
    EXPECT_TRUE(query.exec("select count(*) as n from t where " + where));
    EXPECT_TRUE(query.next());
    return query.value("n").toLongLong();
}

// A kept statement runs again with the new values: after a failure (values
// that do not match, a broken constraint), after the table changed, and from
// a copy of the connection.
TEST_F(SqlQueryTest, KeptStatementRunsAgainWithEachCallsValues)
{
    const QString insert = "insert into u(k, s) values(?, ?)";
    SqlQuery query(db);
    ASSERT_TRUE(query.exec("create table u(k integer primary key, s text)"));
    ASSERT_TRUE(query.execPrepared(insert, { 1, "one" }));
    EXPECT_FALSE(query.execPrepared(insert, { 2 }));
    EXPECT_EQ(query.lastError().code(), SQLITE_RANGE);
    // The key 1 already exists, so the kept statement fails with SQLITE_CONSTRAINT.
    EXPECT_FALSE(query.execPrepared(insert, { 1, "again" }));
    EXPECT_EQ(query.lastError().code(), SQLITE_CONSTRAINT);
    ASSERT_TRUE(query.exec("alter table u add column x text"));
    const SqlConnection copy = db;
    SqlQuery other(copy);
    // A copy of the connection runs the same insert text after the table gained column x.
    ASSERT_TRUE(other.execPrepared(insert, { 3, "three" }));
    EXPECT_FALSE(other.lastError().isValid());
    ASSERT_TRUE(query.exec("select group_concat(k || s, ',') as rows from u order by k"));
    ASSERT_TRUE(query.next());
    // Only keys 1 and 3 are listed, so neither failed call wrote a row.
    EXPECT_EQ(query.value("rows").toString(), "1one,3three");
}

// execPrepared refuses a select, two statements, empty text, a missing table and a syntax error.
// The count of i >= 50 shows that the two-statement insert wrote nothing, not even its first part.
TEST_F(SqlQueryTest, OnlyOneStatementWithoutRowsIsKept)
{
    for (const char *sql : { "select * from t",
             "insert into t(i) values(50); insert into t(i) "
             "values(51)",
             "", "insert into nowhere values(1)", "insert t values" }) {
        SqlQuery query(db);
        EXPECT_FALSE(query.execPrepared(sql, {})) << sql;
        EXPECT_TRUE(query.lastError().isValid()) << sql;
    }
    EXPECT_EQ(Count(db, "i >= 50"), 0);
}

// Both threads run the one kept statement of the shared connection.
TEST_F(SqlQueryTest, KeptStatementIsSharedByThreadsSafely)
{
    // The threads insert 1000–1299 and 2000–2299, which do not overlap. The final count of 600
    // shows every row has s equal to its own i.
    auto insert = [this](int first) {
        for (int i = first; i < first + 300; ++i) {
            SqlQuery query(db);
            EXPECT_TRUE(
                query.execPrepared("insert into t(i, s) values(?, ?)", { i, QString::number(i) }));
        }
    };
    std::thread a(insert, 1000);
    std::thread b(insert, 2000);
    a.join();
    b.join();
    EXPECT_EQ(Count(db, "i >= 1000 and s = cast(i as text)"), 600);
}

} // namespace
