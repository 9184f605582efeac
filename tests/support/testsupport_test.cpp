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
