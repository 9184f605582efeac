/*
 * Runs a sync client (MainNet) against a freshly started fake sync server over the TCP thread,
 * recording what its hooks report. SetUp installs the session and reply hooks, routes replies to
 * net_ and calls StartServer. StartServer writes a language table holding the server's port, then
 * creates or redirects the TCP thread. OpenUser and CloseUser build and remove one user's
 * database, model, backup and id pools, and the user must be opened before a sign-in succeeds.
 * ServerRecords and DatabaseRows render both sides in one sorted line format so tests can compare
 * them.
 */
#include "syncclientfixture.h"

#include <future>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "backup.h"
#include "core/languagetable.h"
#include "core/pathhelper.h"
#include "core/processhooks.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/section.h"
#include "note/notetcpthread.h"
#include "recordingsink.h"
#include "store/sqlquery.h"
#include "storetestsession.h"
#include "synctesthelpers.h"
#include "tcpthreadtask.h"

namespace pennaro::test {

namespace {

constexpr qint64 kUserId = 1001;

// Uppercase hex of the value's UTF-8 text, so names and contents holding commas or non-ASCII stay
// one field; "ab" gives "6162", and an empty string gives an empty field.
QString Hex(const QVariant &value)
{
    return QString::fromLatin1(value.toString().toUtf8().toHex().toUpper());
}

} // namespace

void SyncClientTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    SetGuestSession(false);
    net_.SetSessionHooks({
        [this](const net::LoginData &login) {
            sign_ins_.push_back(login.user_id);
            // The sign-in is accepted only once OpenUser has made a model.
            return model_ != nullptr;
        },
        [this]() -> FreeIdManager * { return pools_.get(); },
        nullptr,
        [this](uint done, uint total) {
            EXPECT_EQ(total, 100u);
            progress_.push_back(done);
        },
        [this] { ++sync_overs_; },
    });
    silk::AccountReplies::Hooks account;
    account.userCount = [this](int count) { user_counts_.push_back(count); };
    account.userExt = [this](const net::UserExtData &ext) { user_exts_.push_back(ext); };
    account.settingsPhone = [] { return QString::fromLatin1(kSettingsPhone); };
    account.deviceLogin = [this](const QString &key, const QString &text) {
        device_logins_ << key + "=" + text;
    };
    // Hands out diffs_, which is null unless a test created a DiffWatcher.
    net_.SetReplyHooks({ std::move(account), [this] { return diffs_.get(); } });
    net::SetReplySink(&net_);
    StartServer();
}

void SyncClientTest::TearDown()
{
    // From here on replies are no longer routed to net_, before the diff watcher and the user's
    // objects go away.
    net::SetReplySink(nullptr);
    diffs_.reset();
    if (silk::NoteTcpThread::GetInstance())
        RunOnTcpThread([](silk::ThreadNet *tcp) { tcp->Disconnect(); });
    // Lets the events queued by the disconnect run before CloseUser destroys the objects they may
    // touch.
    QCoreApplication::processEvents();
    CloseUser();
}

void SyncClientTest::StartServer()
{
    server_ = std::make_unique<FakeSyncServer>();
    ASSERT_TRUE(server_->Start()) << server_->error().toStdString();
    const QString table = dir_.filePath("language.txt");
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The client takes its server address from this table, so the port must be the fake server's
    // current one.
    file.write(QString("server_ip=localhost\nserver_port=%1\n").arg(server_->port()).toUtf8());
    file.close();
    silk::LanguageInit(table);
    // The client may still count an older connection as up: wait for this
    // one's connect event.
    const int connects = log_.count("[MainNet] OnConnect");
    const bool created = silk::NoteTcpThread::Create();
    const int port = server_->port();
    RunOnTcpThread([port, created](silk::ThreadNet *tcp) {
        tcp->SetClock([] { return qint64(1); });
        // Create returns false when the thread survives from an earlier test; it is then
        // disconnected, pointed at the new port and restarted. The fixed clock applies in both
        // cases.
        if (!created) {
            tcp->Disconnect();
            tcp->SetAddress("localhost", port);
            tcp->Start();
        }
    });
    ASSERT_TRUE(server_->WaitClient());
    ASSERT_TRUE(WaitUntil([&] { return log_.count("[MainNet] OnConnect") > connects; }));
    ASSERT_TRUE(WaitConnected());
}

bool SyncClientTest::WaitConnected()
{
    return WaitUntil([this] { return net_.IsConnected(); });
}

void SyncClientTest::OpenUser()
{
    // A name of its own for every database of the process (SQLite shares
    // the cache of a path between handles that are never closed).
    static int databases = 0;
    // Each call takes the next number, so the first user of the process gets db_sync_1.sqlite.
    db_ = std::make_unique<ModelTestDb>(QString("db_sync_%1.sqlite").arg(++databases));
    // Far from the ids the fake server hands out and seeds.
    db_->next_ids = { { "course_free_id_list", 50000 }, { "chapter_free_id_list", 60000 },
        { "section_free_id_list", 70000 } };
    ASSERT_TRUE(PathHelper::CreateWriteDirectory("data"));
    StoreTestSession &session = StoreTestSession::Get();
    session.SetBackup(new Backup(kUserId));
    model_ = std::make_unique<CourseManager>();
    model_->Load();
    session.model = model_.get();
    used_ids_ = std::make_unique<DatabaseUsedIds>();
    pools_ = std::make_unique<FreeIdManager>(&net_, used_ids_.get());
}

void SyncClientTest::CloseUser()
{
    // Without an OpenUser there is nothing to close, so TearDown may always call this.
    if (!db_)
        return;
    // The pools hold net_ and used_ids_ and go first, and the session's model pointer is cleared
    // before the model is freed.
    pools_.reset();
    StoreTestSession &session = StoreTestSession::Get();
    session.model = nullptr;
    model_.reset();
    session.SetBackup(nullptr);
    // Kept because the file can only be removed after db_ has closed it.
    const QString path = db_->path();
    db_.reset();
    QFile::remove(path);
    QDir(PathHelper::GetWritePath(QString("data/%1.leveldb").arg(kUserId))).removeRecursively();
}

bool SyncClientTest::SignIn()
{
    net_.Login("secret-token", 0, "13800000000", "nick");
    return WaitUntil([this] { return net_.IsSignedIn(); });
}

bool SyncClientTest::SignInAndFinishRun()
{
    // Taken before SignIn because the run's end may arrive while the sign-in is still awaited.
    const int before = sync_overs_;
    return SignIn() && WaitSyncOverSince(before);
}

void SyncClientTest::SignInSeeded(const QString &seed)
{
    OpenUser();
    ASSERT_EQ(server_->Command("seed " + seed), "ok");
    ASSERT_TRUE(SignInAndFinishRun());
    TakeTerms(*server_);
}

bool SyncClientTest::Flush()
{
    // Each flush uses a new number, for example the third sends {server_info_reply,3} and waits
    // until the last recorded user count is 3.
    const int marker = ++markers_;
    return server_->Send(QString("{server_info_reply,%1}").arg(marker))
        && WaitUntil([&] { return !user_counts_.empty() && user_counts_.back() == marker; });
}

bool SyncClientTest::WaitSyncOver(int timeoutMs)
{
    return WaitSyncOverSince(sync_overs_, timeoutMs);
}

bool SyncClientTest::WaitSyncOverSince(int before, int timeoutMs)
{
    return WaitUntil([&] { return sync_overs_ > before; }, timeoutMs);
}

void SyncClientTest::MakeLocalTree(const QString &name, int chapters, int pages)
{
    Course *course = model_->AddCourse(name);
    ASSERT_NE(course, nullptr);
    for (int c = 0; c < chapters; ++c) {
        Chapter *chapter = course->AddChapter(QString("%1 section %2").arg(name).arg(c));
        ASSERT_NE(chapter, nullptr);
        for (int p = 0; p < pages; ++p) {
            Section *page = chapter->AddSection(QString("%1 page %2.%3").arg(name).arg(c).arg(p));
            ASSERT_NE(page, nullptr);
            page->SetContent(QString("# %1\n\nText of page %2, ünïcode.\n").arg(name).arg(p));
            ASSERT_TRUE(page->Save(true));
        }
    }
}

QStringList SyncClientTest::ServerRecords()
{
    const QString answer = server_->Command("store");
    EXPECT_TRUE(answer.startsWith("store")) << answer.toStdString();
    QStringList records;
    // mid(6) skips "store" and its separator, and history entries are left out of the comparison.
    for (const QString &entry : answer.mid(6).split(';', Qt::SkipEmptyParts)) {
        if (!entry.startsWith("history,"))
            records << entry;
    }
    records.sort();
    return records;
}

QStringList SyncClientTest::DatabaseRows()
{
    // Pending writes reach the file first, otherwise rows could lag behind the model.
    DrainIoWorker();
    SqlConnection db = SqlConnection::addDatabase("QSQLITE", "sync_verify");
    db.setDatabaseName(db_->path());
    EXPECT_TRUE(db.open());
    QStringList rows;
    // Columns c0..c8 in the order of the server's lines.
    const struct
    {
        const char *kind;
        const char *select;
    } tables[] = {
        { "course", "select id c0, 0 c1, name c2, 0 c3, '' c4, status c5, res_id c6, "
                    "sync_time c7, create_time c8 from course" },
        { "chapter", "select id c0, course_id c1, name c2, sort_id c3, '' c4, status c5, "
                     "res_id c6, sync_time c7, create_time c8 from chapter" },
        { "section", "select id c0, chapter_id c1, name c2, sort_id c3, content c4, status c5, "
                     "res_id c6, sync_time c7, create_time c8 from section" },
    };
    for (const auto &table : tables) {
        SqlQuery query(db);
        EXPECT_TRUE(query.exec(table.select));
        while (query.next()) {
            QStringList fields { table.kind };
            for (int i = 0; i < 9; ++i) {
                const QVariant value = query.value(QString("c%1").arg(i));
                // Columns c2 (name) and c4 (content) are hexed and the rest are printed as
                // integers. A course row therefore reads "course,id,0,<hex
                // name>,0,,status,res_id,sync_time,create_time".
                fields << ((i == 2 || i == 4) ? Hex(value) : QString::number(value.toLongLong()));
            }
            rows << fields.join(',');
        }
    }
    // Sorted like ServerRecords so the two lists compare line by line.
    rows.sort();
    return rows;
}

} // namespace pennaro::test
