// What the application manager fills in the libraries below it: each seam,
// after construction, reaches the manager's own objects and behaviour.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "appmanager.h"
#include "bridge.h"
#include "core/notifier.h"
#include "recordingsink.h"
#include "backup.h"
#include "capturedframes.h"
#include "core/languagetable.h"
#include "core/logmanager.h"
#include "fakesyncserver.h"
#include "freeidclient.h"
#include "freeidmanager.h"
#include "language.h"
#include "leveldbstore.h"
#include "logcapture.h"
#include "logging.h"
#include "net/senderlangdata.h"
#include "note/mainnet.h"
#include "note/notetcpthread.h"
#include "pathhelper.h"
#include "settingstore.h"
#include "store/sqlquery.h"
#include "store/kvlistcache.h"
#include "store/kvstorageengine.h"
#include "store/storecontext.h"

using pennaro::AppManager;

namespace {

// The free-id list for courses; below, its stored keys show up under the prefix
// "q:course_free_id_list:r:".
constexpr char kCourses[] = "course_free_id_list";

// Records requests for new ids and sync ticks as text instead of sending them, so the id pools can
// be driven with no server.
class RecordingClient : public FreeIdClient
{
public:
    void AllocFreeId(const QString &kind, int count) override
    {
        calls << QStringLiteral("AllocFreeId(%1, %2)").arg(kind).arg(count);
    }
    void TickSync() override { calls << "TickSync"; }
    QStringList calls;
};

// Installs "data/<user>.leveldb" as the manager's signed-in user's store,
// closing the previous one first.
void SignIn(qint64 user_id)
{
    // The store is created under "data", so the directory must exist first.
    PathHelper::CreateWriteDirectory("data");
    AppManager::GetInstance()->SetBackup(nullptr);
    AppManager::GetInstance()->SetBackup(new Backup(user_id));
}

void FillList(const char *list, qint64 first, qint64 count)
{
    // For (100, 3) the list receives "100", "101" and "102"; the test below relies on them
    // reaching the signed-in user's store, since GenerateId then hands out 100.
    rdb::KVListCache lists(std::make_unique<KVStorageEngine>());
    std::vector<std::string> ids;
    for (qint64 id = first; id < first + count; ++id)
        ids.push_back(std::to_string(id));
    lists.pushBackBatch(list, ids);
}

std::vector<std::string> StoredKeys(const char *prefix)
{
    std::vector<std::string> keys;
    AppManager::GetInstance()->GetUserStore()->keysWithPrefix(prefix, keys);
    return keys;
}

TEST(AppManagerWiring, UnopenableStoreEndsTheProgramWithTheSameLogLine)
{
    AppManager *manager = AppManager::GetInstance();
    // A plain file sits where the store's directory would go, so opening the store must fail.
    const QByteArray path = QFile::encodeName(PathHelper::GetWritePath("blocked.leveldb"));
    QFile blocker(QFile::decodeName(path));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    pennaro::test::LogCapture log;
    LeveldbStore store(path);
    EXPECT_FALSE(store.isOpen());
    EXPECT_TRUE(
        log.contains("App exit abnormal.Reason is leveldb open failed:" + QFile::decodeName(path)))
        << log.lines().join('\n').toStdString();
    EXPECT_TRUE(manager->IsExiting());

    // The failed open must already have asked the application to quit with code 0, so exec returns
    // at once; the 5-second timer exits with 1 and marks the run as timed out.
    bool timedOut = false;
    QTimer::singleShot(5000, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

TEST(AppManagerWiring, GuestSetThroughTheManagerStopsSendErlangData)
{
    pennaro::test::CapturedFrames frames;
    // The library's guest check reads the flag the manager sets, and while it is set
    // SendErlangData sends nothing at all.
    AppManager::GetInstance()->SetGuest(true);
    EXPECT_TRUE(pennaro::IsGuestSession());
    SendErlangData(eipp::Atom("server_info"));
    frames.Flush();
    EXPECT_EQ(frames.size(), 0u);

    AppManager::GetInstance()->SetGuest(false);
    EXPECT_FALSE(AppManager::GetInstance()->IsGuest());
    SendErlangData(eipp::Atom("server_info"));
    frames.Flush();
    EXPECT_EQ(frames.size(), 1u);
}

TEST(AppManagerWiring, LanguageSwitchRetranslatesTheEngine)
{
    QTemporaryDir dir;
    // qsTr's context is the QML file's base name: the login view's button.
    const QString path = dir.filePath("LoginWindowLoader.qml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQml 2.15\nQtObject { property string label: qsTr(\"登录\") }\n");
    file.close();

    // Loading before the language switch means the new text must reach an existing binding, not
    // only future loads.
    QQmlApplicationEngine engine;
    engine.load(QUrl::fromLocalFile(path));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    QObject *root = engine.rootObjects().first();
    AppManager *manager = AppManager::GetInstance();
    manager->SetEngine(&engine);
    manager->CreateLanguage();
    manager->GetLanguage()->setLanguage("english");
    EXPECT_EQ(root->property("label").toString(), "Login");
    manager->GetLanguage()->setLanguage("chinese");
    EXPECT_EQ(root->property("label").toString(), QString::fromUtf8("登录"));
    // Drops the manager's pointer to this stack engine before it is destroyed.
    manager->SetEngine(nullptr);
}

TEST(AppManagerWiring, LogLinesAndTheUserCountReachTheManagersLogList)
{
    AppManager *manager = AppManager::GetInstance();
    // LogMessageHandler routes Qt messages to the log manager; the previous handler is put back at
    // the end.
    const QtMessageHandler previous = qInstallMessageHandler(&LogMessageHandler);
    {
        pennaro::test::LogCapture log;
        qWarning() << "[Wiring] a line for the list";
        // Lets any queued delivery run before the list is searched.
        QCoreApplication::processEvents();
        EXPECT_EQ(manager->GetLogManager()->getLogsWithFilter(4, "[Wiring] a line").size(), 1);

        manager->SetUserCount(4);
        // The "user" console command logs the count the manager was given.
        manager->GetLogManager()->onInput("user");
        EXPECT_TRUE(log.contains("current user count: 4"));
    }
    qInstallMessageHandler(previous);
}

TEST(AppManagerWiring, StoreContextAnswersWithTheManagersObjects)
{
    AppManager *manager = AppManager::GetInstance();
    EXPECT_EQ(pennaro::ContextSettingStore(), manager->GetSettingStore());
    // No model or user store exists until someone signs in.
    EXPECT_EQ(pennaro::ContextModel(), nullptr);
    EXPECT_EQ(pennaro::ContextUserStore(), nullptr);
    SignIn(3);
    EXPECT_EQ(pennaro::ContextUserStore(), manager->GetUserStore());
    // Overrides id generation for any kind; it is reset to null afterwards, and the backup is
    // removed so later tests start signed out.
    manager->SetIdGeneratorForTesting([](const QString &) { return 42; });
    EXPECT_EQ(pennaro::ContextGenerateId(kCourses), 42);
    manager->SetIdGeneratorForTesting(nullptr);
    manager->SetBackup(nullptr);
}

TEST(AppManagerWiring, OneClosedSettingsStore)
{
    SettingStore *settings = AppManager::GetInstance()->GetSettingStore();
    ASSERT_NE(settings, nullptr);
    // The getter hands out one instance and does not open it; opening is left to callers.
    EXPECT_FALSE(settings->isOpen());
    EXPECT_EQ(AppManager::GetInstance()->GetSettingStore(), settings);
}

TEST(AppManagerWiring, ANewUserNeverSeesThePreviousUsersCachedKeys)
{
    RecordingClient client;
    AppManager *app = AppManager::GetInstance();
    app->SetFreeIdClient(&client);
    // The pools hand out no id the user's tables may use: they need tables
    // to ask, here empty ones.
    PathHelper::CreateWriteDirectory("data");
    SqlConnection db = SqlConnection::addDatabase("QSQLITE", "wiring_ids");
    db.setDatabaseName(PathHelper::GetWritePath("data/wiring_ids.sqlite"));
    ASSERT_TRUE(db.open());
    for (const char *table : { "course", "chapter", "section" })
        ASSERT_TRUE(SqlQuery(db).exec(QString("create table %1(id integer primary key)").arg(table)));
    app->SetDB(db);
    SignIn(1);
    FillList(kCourses, 100, 3);
    // User 1's pool holds 100, 101 and 102; the first id handed out is 100, and the pool manager
    // stays the same object across calls.
    EXPECT_EQ(app->GenerateId(kCourses), 100);
    FreeIdManager *first = app->GetFreeIdManager();
    EXPECT_EQ(app->GetFreeIdManager(), first);

    app->SetBackup(nullptr);
    SignIn(2);
    // User 2 has an empty pool and gets 0, not user 1's cached 101.
    EXPECT_EQ(app->GenerateId(kCourses), 0);
    app->GetFreeIdManager()->CheckFreeIds();
    // A reply of 2 ids from 500 is stored under two queue keys in user 2's store, and 500 is
    // handed out next.
    app->GetFreeIdManager()->OnAllocFreeIdReply("course", 500, 2);
    EXPECT_EQ(StoredKeys("q:"),
        (std::vector<std::string> { "q:course_free_id_list:r:1000000000000000001",
            "q:course_free_id_list:r:1000000000000000002" }));
    EXPECT_EQ(app->GenerateId(kCourses), 500);

    SignIn(1);
    // Back as user 1, the pool continues at 101, so each user's ids live in that user's own store.
    EXPECT_EQ(app->GenerateId(kCourses), 101);
    app->SetBackup(nullptr);
    // The client, backup and database are reset so later tests do not reach this test's objects.
    app->SetFreeIdClient(nullptr);
    app->SetDB(SqlConnection());
}

// The manager's sync client connected to the fake server over the real TCP
// thread; the text table in `dir` names the server.
void ConnectToFakeServer(pennaro::test::FakeSyncServer &server, const QTemporaryDir &dir)
{
    ASSERT_TRUE(server.Start()) << server.error().toStdString();
    ASSERT_TRUE(dir.isValid());
    QFile table(dir.filePath("language.txt"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // The table names the fake server's host and port; the title and success message give the
    // notice checked later.
    table.write(QString("title=Pennaro\nmessage_success=sent\nserver_ip=localhost\nserver_port=%1\n")
                    .arg(server.port())
                    .toUtf8());
    table.close();
    silk::LanguageInit(table.fileName());
    silk::MainNet *net = AppManager::GetInstance()->GetMainNet();
    // The TCP thread does the connecting; the helper waits first for the server to see the client,
    // then for the client to report itself connected.
    ASSERT_TRUE(silk::NoteTcpThread::Create());
    ASSERT_TRUE(server.WaitClient());
    ASSERT_TRUE(pennaro::test::WaitUntil([net] { return net->IsConnected(); }));
}

// The server's check of the next term it received, past the connection's
// own heartbeats.
QString ExpectRequest(pennaro::test::FakeSyncServer &server, const QString &term)
{
    QString answer = server.Expect(term);
    // Heartbeats may arrive before the awaited term, and each one is answered with a mismatch;
    // these are skipped until a real answer comes.
    while (answer.startsWith("mismatch {heart_beat,"))
        answer = server.Expect(term);
    return answer;
}

TEST(AppManagerWiring, ConsoleErrorCommandReachesTheSyncClient)
{
    pennaro::test::FakeSyncServer server;
    QTemporaryDir dir;
    ConnectToFakeServer(server, dir);
    AppManager *manager = AppManager::GetInstance();
    pennaro::test::LogCapture log;

    // The console's "error" command makes the sync client log and send a test_error term.
    manager->GetLogManager()->onInput("error");
    EXPECT_TRUE(log.contains("[Net] send error"));
    EXPECT_EQ(ExpectRequest(server, "{test_error,[]}"), "ok");
}

// The facade's messages go through the manager's sync client: its check of
// outstanding requests accepts the server's replies, and the list the screens
// read is the client's own, newest first, the same objects on every call.
TEST(AppManagerWiring, FacadeMessagesGoThroughTheSyncClient)
{
    pennaro::test::FakeSyncServer server;
    QTemporaryDir dir;
    ConnectToFakeServer(server, dir);
    AppManager *manager = AppManager::GetInstance();
    auto *engine = new QQmlApplicationEngine;
    manager->OnAppPreInit(nullptr, engine);
    Bridge *bridge = manager->GetBridge();
    ASSERT_TRUE(bridge);
    QList<pennaro::Notice> shown;
    // Records each notice and closes it at once, so the next notice is not held back by an open
    // one.
    pennaro::SetNoticePresenter([&shown](const pennaro::Notice &notice, std::function<void()> closed) {
        shown << notice;
        closed();
    });
    pennaro::test::LogCapture log;

    for (const char *text : { "first", "second" }) {
        const int before = shown.size();
        bridge->sendMessage(7, text);
        // The server sees each message as a send_message term with sender 7 and the text; its
        // reply then yields a notice built from the table's title and success message.
        EXPECT_EQ(ExpectRequest(server, QString("{send_message,7,\"%1\"}").arg(text)), "ok");
        ASSERT_TRUE(pennaro::test::WaitUntil([&] { return shown.size() > before; }));
        EXPECT_EQ(shown.last(), (pennaro::Notice { "Pennaro", "sent" }));
        // The server stamps each message in milliseconds: keep them apart.
        QThread::msleep(5);
    }
    // No reply was rejected as unexpected, so the client's record of outstanding requests matched
    // both replies.
    EXPECT_FALSE(log.contains("[SendMessageReply]"));

    // The list stays empty until the message panel is opened, which asks the server for messages.
    EXPECT_TRUE(bridge->getMessages().isEmpty());
    bridge->onCreateMessagePanel(nullptr);
    EXPECT_EQ(ExpectRequest(server, "{get_messages}"), "ok");
    ASSERT_TRUE(pennaro::test::WaitUntil([&] { return !bridge->getMessages().isEmpty(); }));
    const QList<QObject *> messages = bridge->getMessages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0]->property("msg").toString(), "second");
    EXPECT_EQ(messages[1]->property("msg").toString(), "first");
    EXPECT_EQ(messages[0]->property("sender_id").toInt(), 7);
    // A second call returns the same objects, which stay owned on the C++ side so QML does not
    // free them.
    EXPECT_EQ(bridge->getMessages(), messages);
    EXPECT_EQ(QQmlEngine::objectOwnership(messages[0]), QQmlEngine::CppOwnership);
}

} // namespace
