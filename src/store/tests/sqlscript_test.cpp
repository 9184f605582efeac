// The schema script runner and the check that decides whether a database
// needs its tables.
#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include "store/sqlquery.h"
#include "store/sqlscript.h"
#include "testhome.h"

namespace {

// Registers a "note" connection on the named file under the test home.
SqlConnection OpenDb(const QString &name)
{
    SqlConnection db = SqlConnection::addDatabase("QSQLITE", "note");
    db.setDatabaseName(pennaro::test::TestHomePath() + "/" + name);
    EXPECT_TRUE(db.open());
    return db;
}

// Lists the table names from sqlite_master, sorted by name.
QStringList Tables(const SqlConnection &db)
{
    SqlQuery query(db);
    EXPECT_TRUE(query.exec("select name from sqlite_master where type='table' order by name"));
    QStringList names;
    while (query.next())
        names << query.value("name").toString();
    return names;
}

// The text starts with the UTF-8 byte order mark and contains blank and comment-only statements.
// Only tables a and b may result, and the inserted character must read back unchanged.
TEST(RunSqlScript, SkipsBlankPartsAndDropsTheByteOrderMark)
{
    SqlConnection db = OpenDb("script.sqlite");
    // Comments, empty statements and a mark in front of the first line.
    QByteArray text = "\xEF\xBB\xBF-- a comment line\nPRAGMA foreign_keys = false;\n;\n  \n;"
                      "create table a (x integer);\n-- another\ncreate table b (y text);"
                      "insert into b values ('\xE4\xB8\xAD');\n";
    QBuffer script(&text);
    SqlQuery query(db);
    RunSqlScript(&script, query);
    EXPECT_EQ(Tables(db), (QStringList { "a", "b" }));
    SqlQuery check(db);
    ASSERT_TRUE(check.exec("select y from b") && check.next());
    EXPECT_EQ(check.value("y").toString(), QString::fromUtf8("中"));
}

// The file does not exist, so it cannot be opened for reading and no table is created.
TEST(RunSqlScript, ADeviceThatCannotBeOpenedRunsNothing)
{
    SqlConnection db = OpenDb("none.sqlite");
    QFile missing(pennaro::test::TestHomePath() + "/missing.sql");
    SqlQuery query(db);
    RunSqlScript(&missing, query);
    EXPECT_TRUE(Tables(db).isEmpty());
}

TEST(InspectNoteSchema, ReadsTheFileContent)
{
    struct Case
    {
        const char *name;
        const char *sql;
        NoteSchema expected;
    };
    const Case cases[] = {
        { "new file", "", NoteSchema::Missing },
        { "some tables, all empty",
            "create table course (id integer); create table chapter (id "
            "integer)",
            NoteSchema::Missing },
        { "a missing table beside notes",
            "create table course (id integer); insert into course values (1)",
            NoteSchema::MissingWithData },
        { "all three",
            "create table course (id integer); create table chapter (id integer); "
            "create table section (id integer)",
            NoteSchema::Complete },
    };
    // Each case gets its own file (inspect0, inspect1, and so on), so no case sees another case's
    // tables.
    int n = 0;
    for (const Case &c : cases) {
        SqlConnection db = OpenDb(QString("inspect%1.sqlite").arg(n++));
        // An empty sql string leaves the freshly created file untouched.
        if (*c.sql) {
            SqlQuery query(db);
            ASSERT_TRUE(query.exec(c.sql)) << c.name;
        }
        EXPECT_EQ(InspectNoteSchema(db), c.expected) << c.name;
    }

    // 2048 bytes of 'g' carry no SQLite header. OpenDb still expects the open to succeed, yet
    // inspection must report Unreadable.
    QFile garbage(pennaro::test::TestHomePath() + "/garbage.sqlite");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(2048, 'g'));
    garbage.close();
    EXPECT_EQ(InspectNoteSchema(OpenDb("garbage.sqlite")), NoteSchema::Unreadable);
}

} // namespace
