// What the application manager fills in the libraries below it: each seam,
// after construction, reaches the manager's own objects and behaviour.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "appmanager.h"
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
#include "note/notetcpthread.h"
#include "pathhelper.h"
#include "settingstore.h"
#include "store/kvlistcache.h"
#include "store/kvstorageengine.h"
#include "store/storecontext.h"

using pennaro::AppManager;

namespace {

constexpr char kCourses[] = "course_free_id_list";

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
    PathHelper::CreateWriteDirectory("data");
    AppManager::GetInstance()->SetBackup(nullptr);
    AppManager::GetInstance()->SetBackup(new Backup(user_id));
}

void FillList(const char *list, qint64 first, qint64 count)
{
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
    // qsTr's context is the QML file's base name.
    const QString path = dir.filePath("main.qml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQml 2.15\nQtObject { property string label: qsTr(\"登录\") }\n");
    file.close();

    QQmlApplicationEngine engine;
    engine.load(QUrl::fromLocalFile(path));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    QObject *root = engine.rootObjects().first();
    AppManager *manager = AppManager::GetInstance();
    manager->SetEngine(&engine);
    manager->CreateLanguage();
    manager->GetLanguage()->setLanguage("english");
    EXPECT_EQ(root->property("label").toString(), "Sign in");
    manager->GetLanguage()->setLanguage("chinese");
    EXPECT_EQ(root->property("label").toString(), QString::fromUtf8("登录"));
    manager->SetEngine(nullptr);
}

TEST(AppManagerWiring, LogLinesAndTheUserCountReachTheManagersLogList)
{
    AppManager *manager = AppManager::GetInstance();
    const QtMessageHandler previous = qInstallMessageHandler(&LogMessageHandler);
    {
        pennaro::test::LogCapture log;
        qWarning() << "[Wiring] a line for the list";
        QCoreApplication::processEvents();
        EXPECT_EQ(manager->GetLogManager()->getLogsWithFilter(4, "[Wiring] a line").size(), 1);

        manager->SetUserCount(4);
        manager->GetLogManager()->onInput("user");
        EXPECT_TRUE(log.contains("current user count: 4"));
    }
    qInstallMessageHandler(previous);
}

TEST(AppManagerWiring, StoreContextAnswersWithTheManagersObjects)
{
    AppManager *manager = AppManager::GetInstance();
    EXPECT_EQ(pennaro::ContextSettingStore(), manager->GetSettingStore());
    EXPECT_EQ(pennaro::ContextModel(), nullptr);
    EXPECT_EQ(pennaro::ContextUserStore(), nullptr);
    SignIn(3);
    EXPECT_EQ(pennaro::ContextUserStore(), manager->GetUserStore());
    manager->SetIdGeneratorForTesting([](const QString &) { return 42; });
    EXPECT_EQ(pennaro::ContextGenerateId(kCourses), 42);
    manager->SetIdGeneratorForTesting(nullptr);
    manager->SetBackup(nullptr);
}

TEST(AppManagerWiring, OneClosedSettingsStore)
{
    SettingStore *settings = AppManager::GetInstance()->GetSettingStore();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->isOpen());
    EXPECT_EQ(AppManager::GetInstance()->GetSettingStore(), settings);
}

TEST(AppManagerWiring, ANewUserNeverSeesThePreviousUsersCachedKeys)
{
    RecordingClient client;
    AppManager *app = AppManager::GetInstance();
    app->SetFreeIdClient(&client);
    SignIn(1);
    FillList(kCourses, 100, 3);
    EXPECT_EQ(app->GenerateId(kCourses), 100);
    FreeIdManager *first = app->GetFreeIdManager();
    EXPECT_EQ(app->GetFreeIdManager(), first);

    app->SetBackup(nullptr);
    SignIn(2);
    EXPECT_EQ(app->GenerateId(kCourses), 0);
    app->GetFreeIdManager()->CheckFreeIds();
    app->GetFreeIdManager()->OnAllocFreeIdReply("course", 500, 2);
    EXPECT_EQ(StoredKeys("q:"),
        (std::vector<std::string> { "q:course_free_id_list:r:1000000000000000001",
            "q:course_free_id_list:r:1000000000000000002" }));
    EXPECT_EQ(app->GenerateId(kCourses), 500);

    SignIn(1);
    EXPECT_EQ(app->GenerateId(kCourses), 101);
    app->SetBackup(nullptr);
    app->SetFreeIdClient(nullptr);
}

TEST(AppManagerWiring, ConsoleErrorCommandReachesTheSyncClient)
{
    pennaro::test::FakeSyncServer server;
    ASSERT_TRUE(server.Start()) << server.error().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile table(dir.filePath("language.txt"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(QString("server_ip=localhost\nserver_port=%1\n").arg(server.port()).toUtf8());
    table.close();
    silk::LanguageInit(table.fileName());
    AppManager *manager = pennaro::AppManager::GetInstance();
    pennaro::test::LogCapture log;
    ASSERT_TRUE(silk::NoteTcpThread::Create());
    ASSERT_TRUE(server.WaitClient());
    ASSERT_TRUE(log.waitFor("[ThreadNet] OnConnect", 10000));

    manager->GetLogManager()->onInput("error");
    EXPECT_TRUE(log.contains("[Net] send error"));
    // The connection's own heartbeat may come first.
    QString term = server.Next();
    if (term.startsWith("{heart_beat,"))
        term = server.Next();
    EXPECT_EQ(term, "{test_error,[]}");
}

} // namespace
