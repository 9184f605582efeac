// The start sequence in a child process with a main screen of the test's
// choosing; the child's log file shows which steps ran.
#include <gtest/gtest.h>

#include "testhome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

QString WriteScreen(const QByteArray &qml)
{
    const QString path = pennaro::test::TestHomePath() + "/screen.qml";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(qml);
    return path;
}

// The log file of a child program, in its application data directory.
QByteArray LogFile(const char *program)
{
    QFile file(
        pennaro::test::TestHomePath() + "/data/" + QFileInfo(program).fileName() + "/pennaro.log");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the child to its end; its exit code, or -1000 when it did not end.
int RunChild(const char *program, const QString &screen, qint64 *elapsed_ms)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    child.start(program, { screen });
    if (!child.waitForFinished(30000)) {
        child.kill();
        child.waitForFinished(5000);
        return -1000;
    }
    *elapsed_ms = timer.elapsed();
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1000;
}

} // namespace

TEST(StartUp, MainScreenWithoutARootObjectEndsTheLoopWithMinusOne)
{
    qint64 elapsed = 0;
    const int code
        = RunChild(PENNARO_SANDBOX_CHILD, WriteScreen("import QtQuick 2.15\nItem {"), &elapsed);
    EXPECT_EQ(code, 255); // -1 as a process exit status
    const QByteArray log = LogFile(PENNARO_SANDBOX_CHILD);
    EXPECT_TRUE(log.contains("[Sandbox]app started within ")) << log.constData();
}

TEST(StartUp, ExitRequestedDuringStartUpEndsTheProgramPromptlyWithZero)
{
    qint64 elapsed = 0;
    const int code = RunChild(
        PENNARO_SANDBOX_CHILD_BARE, WriteScreen("import QtQuick 2.15\nItem {}"), &elapsed);
    EXPECT_EQ(code, 0);
    const QByteArray log = LogFile(PENNARO_SANDBOX_CHILD_BARE);
    const int exit_line
        = log.indexOf("App exit abnormal.Reason is error init language::/assets/language.txt");
    ASSERT_GE(exit_line, 0) << log.constData();
    // The remaining steps still ran, then the loop returned at once.
    EXPECT_GT(log.indexOf("[Sandbox]app started within "), exit_line);
    EXPECT_LT(elapsed, 20000);
}
