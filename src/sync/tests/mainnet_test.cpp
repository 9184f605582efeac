// The sync client's connection switch and the console's test error: state
// changes and their log lines without a connection thread, and the real TCP
// thread against the fake sync server.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "appmanager/appmanager.h"
#include "core/languagetable.h"
#include "core/logmanager.h"
#include "fakesyncserver.h"
#include "logcapture.h"
#include "note/mainnet.h"
#include "note/notetcpthread.h"

using silk::MainNet;

TEST(MainNet, StartAndDisconnectOnlyFromTheMatchingState)
{
    pennaro::test::LogCapture log;
    MainNet net;
    EXPECT_EQ(net.GetState(), MainNet::State::kDisconnected);
    net.Disconnect();
    EXPECT_TRUE(log.contains("[MainNet] StartNet already not connect"));
    net.StartNet();
    EXPECT_EQ(net.GetState(), MainNet::State::kConnecting);
    net.StartNet();
    EXPECT_TRUE(log.contains("[MainNet] StartNet already connecting"));
    net.Disconnect();
    EXPECT_EQ(net.GetState(), MainNet::State::kDisconnected);
}

TEST(MainNet, ConsoleErrorCommandSendsTheTestError)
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
    pennaro::AppManager *manager = pennaro::AppManager::GetInstance();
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
