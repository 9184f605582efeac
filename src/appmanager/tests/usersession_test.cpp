// Sign-in set-up: the user's database from the schema script, the migration
// of older files, files without tables, a database that cannot be opened,
// the seeding after the guest signs in and the account's sign-in through the
// sync client's reply sink.
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

#include "appmanager.h"
#include "backup.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "languagetable.h"
#include "logcapture.h"
#include "mainnet.h"
#include "net/netcmd.h"
#include "note/browsermainloop.h"
#include "option.h"
#include "pathhelper.h"
#include "recordingsink.h"
#include "settingstore.h"
#include "store/tests/modeltestdb.h"
#include "termbuilder.h"
#include "user.h"

using pennaro::AppManager;

namespace {

// One database file per user id under the write path. For example, the guest's id 0 gives
// data/db_0.sqlite.
QString DbPath(qint64 user_id)
{
    return PathHelper::GetWritePath(QStringLiteral("data/db_%1.sqlite").arg(user_id));
}

// Runs SQL on a private connection to the file, so the answer is what is on
// disk. Each row is its columns joined with "|".
std::vector<QString> Rows(const QString &path, const char *sql)
{
    // If the file cannot be opened or the SQL does not prepare, the result is empty, the same as a
    // query with no rows.
    std::vector<QString> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                QStringList columns;
                // A NULL column reads back as an empty string, so NULL and '' cannot be told apart
                // in the joined row.
                for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                    columns << QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
                rows.push_back(columns.join('|'));
            }
        }
        sqlite3_finalize(stmt);
    }
    // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed on every
    // path.
    sqlite3_close(db);
    return rows;
}

// sqlite3_open creates the file when it is missing. A failed ASSERT only returns from Exec, and
// the calling test goes on.
void Exec(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::vector<QString> Tables(const QString &path)
{
    // Names come back sorted, so they compare directly with kAllTables, which is kept in the same
    // alphabetical order.
    return Rows(path, "select name from sqlite_master where type='table' order by name");
}

const std::vector<QString> kAllTables { "chapter", "course", "section" };

// Reads an embedded resource as UTF-8 text. A resource that fails to open is a test failure and
// reads as an empty string.
QString Resource(const QString &name)
{
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The process as start-up leaves it before anyone signs in: worker threads,
// the settings store, the text table and the settings object.
class UserSession : public ::testing::Test
{
protected:
    // The data directory must exist before tests create or break database files there ahead of
    // InitUserData.
    void SetUp() override
    {
        BrowserMainLoop::GetInstance()->CreateThreads();
        app->GetSettingStore()->open();
        silk::LanguageInit(QStringLiteral(":/assets/language.txt"));
        app->CreateOption();
        ASSERT_TRUE(PathHelper::CreateWriteDirectory("data"));
    }
    void TearDown() override
    {
        // Queued saves finish on the IO worker before the threads stop, so no write from one test
        // is still running when the next test starts.
        pennaro::test::DrainIoWorker();
        BrowserMainLoop::GetInstance()->ShutdownThreads();
    }

    // Every test shares the one process-wide manager, and each test uses its own user id, so each
    // test gets its own database file.
    AppManager *app = AppManager::GetInstance();
};

TEST_F(UserSession, FirstGuestSignInMakesTheDatabaseAndSeedsItAfterTheSyncStep)
{
    pennaro::test::LogCapture log;
    EXPECT_FALSE(QFile::exists(DbPath(0)));
    app->GuestLogin();

    EXPECT_TRUE(app->IsGuest());
    ASSERT_TRUE(app->GetUser());
    EXPECT_EQ(app->GetUser()->id(), 0);
    EXPECT_EQ(app->GetUser()->nickname(), "Guest");
    EXPECT_EQ(app->GetUser()->create_time(), 0);
    // The tables exist as soon as GuestLogin returns, before the finish step.
    EXPECT_EQ(Tables(DbPath(0)), kAllTables);
    // Made from the current script: the status columns exist already, and
    // the step that adds them to older files checks first.
    EXPECT_FALSE(log.contains("add status failed"));
    EXPECT_FALSE(log.contains("duplicate column"));
    EXPECT_TRUE(QDir(PathHelper::GetWritePath("cache_image")).exists());
    ASSERT_TRUE(app->GetCourseManager() && app->GetBackup() && app->GetUserStore());
    // There are no courses and no option page yet, because seeding happens only in the finish
    // step.
    EXPECT_TRUE(app->GetCourseManager()->GetCourses().empty());
    EXPECT_EQ(app->GetOption()->page(), nullptr);

    // The guest's finish step runs from the event loop a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->GetOption()->page() != nullptr; }, 10000));
    pennaro::CourseManager *model = app->GetCourseManager();

    const std::vector<pennaro::Course *> courses = model->GetCourses();
    ASSERT_EQ(courses.size(), 1u);
    EXPECT_EQ(courses[0]->GetName(), QString::fromUtf8("帮助文档"));
    // From the guest's seeded pools.
    EXPECT_EQ(courses[0]->GetId(), 1);
    const std::vector<pennaro::Chapter *> chapters = courses[0]->GetChapters(true);
    ASSERT_EQ(chapters.size(), 1u);
    EXPECT_EQ(chapters[0]->GetName(), QString::fromUtf8("新手上路"));
    const std::vector<pennaro::Section *> pages = chapters[0]->GetSections(true);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0]->GetName(), QString::fromUtf8("Pennaro推荐使用方式"));
    EXPECT_EQ(pages[0]->GetContent(), Resource(":/assets/app_use_style.txt"));
    EXPECT_EQ(pages[1]->GetName(), QString::fromUtf8("Markdown语法指南"));
    EXPECT_EQ(pages[1]->GetContent(), Resource(":/assets/help_markdown.txt"));
    // If both resources were empty, the equality checks above would pass with nothing seeded, so
    // this rules that out.
    EXPECT_FALSE(pages[0]->GetContent().isEmpty());
    EXPECT_FALSE(pages[1]->GetContent().isEmpty());
    // Both are on disk with their text, in the same order.
    const QString row = QStringLiteral("select name from section where chapter_id=%1 "
                                       "order by sort_id")
                            .arg(chapters[0]->GetId());
    // On disk, sort_id gives the same order as the model's list.
    EXPECT_EQ(Rows(DbPath(0), row.toUtf8().constData()),
        (std::vector<QString> { pages[0]->GetName(), pages[1]->GetName() }));
    const QString stored
        = QStringLiteral("select content from section where id=%1").arg(pages[1]->GetId());
    // The column holds the encoded text, so the comparison is made against EncodedContent read as
    // Latin-1.
    EXPECT_EQ(Rows(DbPath(0), stored.toUtf8().constData()),
        std::vector<QString> { QString::fromLatin1(pages[1]->EncodedContent()) });

    // The hidden course, with id -1, holds the configuration pages, including editor_config with
    // its empty JSON object.
    pennaro::Course *hidden = model->FindHiddenCourse();
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->GetId(), -1);
    EXPECT_EQ(hidden->GetName(), "__Hidden");
    pennaro::Chapter *configs = hidden->FindChapterByName("configs");
    ASSERT_TRUE(configs);
    const std::vector<pennaro::Section *> config_pages = configs->GetSections(true);
    ASSERT_GE(config_pages.size(), 1u);
    EXPECT_EQ(config_pages[0]->GetName(), "editor_config");
    EXPECT_EQ(config_pages[0]->GetContent(), "{\n}");
    EXPECT_EQ(app->GetOption()->page()->GetName(), "option");
    EXPECT_TRUE(app->GetDiffWatcher());

    // Seeding runs once: a second finish step changes nothing.
    app->GetMainNet()->OnSyncOver();
    EXPECT_EQ(model->GetCourses().size(), 1u);
    // The finish step is run a second time. Getting the same hidden course pointer shows nothing
    // was remade.
    EXPECT_EQ(model->FindHiddenCourse(), hidden);
}

TEST_F(UserSession, SecondSetUpWithoutLogoutIsRefused)
{
    // User 3 is set up first. The second call, for user 4, must be refused before it makes any
    // file.
    app->InitUserData(3);
    pennaro::CourseManager *model = app->GetCourseManager();
    pennaro::test::LogCapture log;
    app->InitUserData(4);
    EXPECT_TRUE(log.contains("app manager had inited"));
    EXPECT_EQ(app->GetCourseManager(), model);
    EXPECT_FALSE(QFile::exists(DbPath(4)));
}

TEST_F(UserSession, LegacyDatabaseGainsStatusWithZeroInEveryRow)
{
    // Tables in the old layout, without status columns: two courses, one chapter and one page
    // whose stored content is 'aGk='.
    Exec(DbPath(5),
        "create table course (id integer primary key, name text, author text, level integer, "
        "prev_course_id integer, create_time integer, modify_time integer, sync_time integer, "
        "res_id integer);"
        "create table chapter (id integer primary key, course_id integer, name text, sort_id "
        "integer, level integer, create_time integer, modify_time integer, sync_time integer, "
        "res_id integer);"
        "create table section (id integer primary key, chapter_id integer, name text, content "
        "text, sort_id integer, level integer, create_time integer, modify_time integer, "
        "sync_time integer, res_id integer);"
        "insert into course values (1, 'old', '', 0, 0, 10, 10, 0, 0), (2, 'older', '', 0, 0, "
        "10, 10, 0, 0);"
        "insert into chapter values (7, 1, 'ch', 1, 0, 10, 10, 0, 0);"
        "insert into section values (9, 7, 'page', 'aGk=', 1, 0, 10, 10, 0, 0);");

    pennaro::test::LogCapture log;
    app->InitUserData(5);

    EXPECT_FALSE(log.contains("add status failed"));
    // Checking that each table has rows keeps the loop from passing when a table is empty.
    for (const char *sql : { "select status from course", "select status from chapter",
             "select status from section" }) {
        const std::vector<QString> status = Rows(DbPath(5), sql);
        EXPECT_FALSE(status.empty()) << sql;
        for (const QString &value : status)
            EXPECT_EQ(value, "0") << sql;
    }
    // Still two courses, so the migration added the column without dropping or recreating rows.
    EXPECT_EQ(Rows(DbPath(5), "select count(*) from course"), std::vector<QString> { "2" });
    // The rows are the model's: nothing was dropped or remade.
    ASSERT_TRUE(app->GetCourseManager());
    EXPECT_EQ(app->GetCourseManager()->GetCourses().size(), 2u);
    pennaro::Section *page = app->GetCourseManager()->FindSection(9);
    ASSERT_TRUE(page);
    // The page's stored 'aGk=' comes back from the model as "hi".
    EXPECT_EQ(page->GetContent(), "hi");
}

// Files that exist but lack the tables get them; a file holding notes is
// never remade.
struct TablelessFile
{
    const char *name;
    const char *setup; // SQL run on the file first; null leaves it zero bytes
};

// gtest uses these PrintTo overloads to show a parameter in failure output, so only its name is
// printed.
void PrintTo(const TablelessFile &file, std::ostream *os)
{
    *os << file.name;
}

class TablelessFiles : public UserSession, public ::testing::WithParamInterface<TablelessFile>
{
};

TEST_P(TablelessFiles, GetTheirTablesAndTakeSaves)
{
    const qint64 user = 6;
    QFile file(DbPath(user));
    // The database file is created empty first. HalfMade then adds only a chapter table to it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    if (GetParam().setup)
        Exec(DbPath(user), GetParam().setup);

    pennaro::test::LogCapture log;
    app->InitUserData(user);

    EXPECT_EQ(Tables(DbPath(user)), kAllTables);
    EXPECT_FALSE(log.contains("add status failed"));
    EXPECT_FALSE(log.contains("duplicate column"));
    ASSERT_TRUE(app->GetCourseManager());
    // The id generator is pinned to 11 so the saved row is predictable, and is reset afterwards so
    // later code uses the normal generator.
    app->SetIdGeneratorForTesting([](const QString &) { return 11; });
    ASSERT_TRUE(app->GetCourseManager()->AddCourse("saved"));
    app->SetIdGeneratorForTesting(nullptr);
    // Each row is its columns joined by "|": id 11, the name, and status 0.
    EXPECT_EQ(Rows(DbPath(user), "select id, name, status from course"),
        std::vector<QString> { "11|saved|0" });
}

// The third argument names each instance after its parameter, for example ZeroBytes or HalfMade.
INSTANTIATE_TEST_SUITE_P(UserSession, TablelessFiles,
    ::testing::Values(TablelessFile { "ZeroBytes", nullptr },
        TablelessFile { "HalfMade",
            "create table chapter (id integer not null, course_id integer, name text, "
            "primary key (id))" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UserSession, MissingTablesBesideNotesLeaveTheFileAlone)
{
    // Only the course table exists, and it holds a row. Set-up must log and leave the file as it
    // is rather than add the other tables.
    Exec(DbPath(8),
        "create table course (id integer primary key, name text, status integer);"
        "insert into course values (1, 'kept', 0)");
    pennaro::test::LogCapture log;
    app->InitUserData(8);
    EXPECT_TRUE(log.contains("[SetupDB] tables are missing beside tables that hold notes"));
    EXPECT_EQ(Rows(DbPath(8), "select name from course"), std::vector<QString> { "kept" });
}

// A database that cannot be opened, or is not a database at all, ends the
// program the ordinary way: no statements on it, no fatal message.
struct UnopenableFile
{
    const char *name;
    bool directory; // else a file of bytes that are not a database
};

void PrintTo(const UnopenableFile &file, std::ostream *os)
{
    *os << file.name;
}

class UnopenableFiles : public UserSession, public ::testing::WithParamInterface<UnopenableFile>
{
};

TEST_P(UnopenableFiles, ExitAbnormallyAndStopSetUp)
{
    const qint64 user = 7;
    // Two things at the database path: a directory, or 4096 bytes of 'x' that are not a database.
    if (GetParam().directory) {
        ASSERT_TRUE(QDir().mkpath(DbPath(user)));
    } else {
        QFile file(DbPath(user));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
    }
    pennaro::test::LogCapture log;
    app->InitUserData(user);

    EXPECT_TRUE(log.contains("App exit abnormal.Reason is [SetupDB]db note setup error."));
    // Set-up stops where it failed: no backup object is made and no leveldb directory is created
    // for user 7.
    EXPECT_TRUE(app->IsExiting());
    EXPECT_FALSE(log.contains("add status failed"));
    EXPECT_FALSE(log.contains("One of the query failed to execute"));
    EXPECT_EQ(app->GetBackup(), nullptr);
    EXPECT_FALSE(QDir(PathHelper::GetWritePath("data/7.leveldb")).exists());
}

INSTANTIATE_TEST_SUITE_P(UserSession, UnopenableFiles,
    ::testing::Values(
        UnopenableFile { "Directory", true }, UnopenableFile { "NotADatabase", false }),
    [](const auto &info) { return std::string(info.param.name); });

// What the sync client does with a sign-in reply: the set-up for the
// account's id, then (after its sync run) the finish step.
class SignInSink : public pennaro::test::RecordingSink
{
public:
    // Records the reply, then runs the set-up for the reply's user id, as the sync client does on
    // sign-in.
    void OnLoginReply(const net::LoginData &login) override
    {
        RecordingSink::OnLoginReply(login);
        AppManager::GetInstance()->InitUserData(login.user_id);
    }
};

TEST_F(UserSession, AccountSignInThroughTheReplySinkUsesItsOwnDatabase)
{
    // The account's notebooks arrived from the server before the finish step.
    const QByteArray schema = Resource(":/assets/main.sql").toUtf8();
    // The schema comes from the same script the program uses, and one course row stands for what
    // the server sent.
    Exec(DbPath(1001), schema.constData());
    Exec(DbPath(1001),
        "insert into course (id, name, create_time, modify_time, sync_time, res_id) "
        "values (4, 'from server', 10, 10, 20, 99)");
    SignInSink sink;
    // The command registry is initialised before a frame is routed.
    net::NetCmdRegistry::Init();
    // A five-element tuple: the login_reply atom, user id 1001, the nickname, and two more
    // integers.
    const QByteArray reply = pennaro::test::TermBuilder()
                                 .Tuple(5)
                                 .Atom("login_reply")
                                 .Int(1001)
                                 .String("nick")
                                 .Int(5)
                                 .Int(0)
                                 .Payload();
    net::RoutedFrame frame;
    ASSERT_TRUE(net::RouteFrame(reply.constData(), reply.size(), &frame));
    // The frame is dispatched to the current reply sink. The checks below expect it to have
    // reached the set-up for 1001.
    net::HandleFrame(&frame, net::GetReplySink());

    EXPECT_FALSE(app->IsGuest());
    ASSERT_TRUE(app->GetBackup());
    EXPECT_EQ(app->GetBackup()->userId(), 1001);
    ASSERT_TRUE(app->GetCourseManager());
    EXPECT_EQ(Tables(DbPath(1001)), kAllTables);

    // The finish step keeps the server's course as the only course and still adds the hidden
    // course.
    app->GetMainNet()->OnSyncOver();
    const std::vector<pennaro::Course *> courses = app->GetCourseManager()->GetCourses();
    ASSERT_EQ(courses.size(), 1u);
    EXPECT_EQ(courses[0]->GetName(), "from server");
    EXPECT_TRUE(app->GetCourseManager()->FindHiddenCourse());
}

} // namespace
