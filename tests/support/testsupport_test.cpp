#include <atomic>
#include <thread>

#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include "logcapture.h"
#include "testhome.h"

using pennaro::test::LogCapture;
using pennaro::test::TestHomePath;

TEST(TestHome, StandardLocationsLieInsideTheTemporaryHome)
{
    const QString home = TestHomePath();
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(QDir(home).exists());
    EXPECT_EQ(QDir::homePath(), home);
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(appData.startsWith(home + "/")) << appData.toStdString();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_TRUE(config.startsWith(home + "/")) << config.toStdString();
}

TEST(LogCapture, SeesMessagesFromOtherThreads)
{
    LogCapture capture;
    qWarning() << "[Test] from main";
    QThread *worker = QThread::create([] { qInfo() << "[Test] from worker"; });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_EQ(capture.count("[Test] from main"), 1);
    EXPECT_TRUE(capture.waitFor("[Test] from worker", 1000));
    EXPECT_FALSE(capture.contains("never written"));
    capture.clear();
    EXPECT_TRUE(capture.lines().isEmpty());
}

// A worker that logs while captures begin and end on the main thread (the
// page loader's worker does, while a test's captures come and go) must
// never see a capture that is being destroyed.
TEST(LogCapture, CapturesComeAndGoWhileAnotherThreadLogs)
{
    // Lines the captures pass on go nowhere: the worker writes thousands.
    const QtMessageHandler outer =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    std::atomic<bool> stop { false };
    std::atomic<int> written { 0 };
    std::thread worker([&] {
        while (!stop.load()) {
            qDebug() << "[Test] worker line" << written.load();
            ++written;
        }
    });
    int seen = 0;
    for (int i = 0; i < 200; ++i) {
        LogCapture capture;
        const int before = written.load();
        while (written.load() < before + 2)
            std::this_thread::yield();
        seen += capture.count("[Test] worker line") > 0 ? 1 : 0;
    }
    stop = true;
    worker.join();
    qInstallMessageHandler(outer);
    EXPECT_EQ(seen, 200);
}
