// The start sequence in a child process with a main screen of the test's
// choosing; the child's log file shows which steps ran.
#include <gtest/gtest.h>

#include "testhome.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest/QTest>

#include <sys/stat.h>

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

void StartChild(QProcess &child, const char *program, const QString &screen)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, { screen });
}

// Runs the child to its end; its exit code, or -1000 when it did not end.
int RunChild(const char *program, const QString &screen, qint64 *elapsed_ms)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    StartChild(child, program, screen);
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

TEST(StartUp, ClosingTheLastWindowLeavesTheProgramRunning)
{
    QProcess child;
    StartChild(child, PENNARO_SANDBOX_CHILD,
        WriteScreen(
            "import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
            "Window { id: window; visible: true\n"
            "  Timer { interval: 50; running: true\n"
            "    onTriggered: { window.close(); console.log('[Test] window closed') } } }"));
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return LogFile(PENNARO_SANDBOX_CHILD).contains("[Test] window closed"); }, 20000));
    EXPECT_FALSE(child.waitForFinished(500)) << "the program ended with its last window";
    child.terminate();
    child.waitForFinished(5000);
}

namespace {

// Every file and directory below `dir` (itself included) that group or
// others may read, write or enter, with its mode.
QStringList OpenToOthers(const QString &dir)
{
    QStringList open;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    QStringList paths { dir };
    while (it.hasNext())
        paths << it.next();
    for (const QString &path : paths) {
        struct stat info = {};
        if (lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISLNK(info.st_mode)
            && (info.st_mode & 077) != 0)
            open << QStringLiteral("%1 %2").arg(path).arg(info.st_mode & 0777, 0, 8);
    }
    return open;
}

} // namespace

TEST(StartUp, WhatTheProgramWritesIsForItsUserAlone)
{
    // A directory left open by an earlier run is closed too.
    const QString data = pennaro::test::TestHomePath() + "/data/"
        + QFileInfo(PENNARO_SANDBOX_CHILD).fileName();
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther));
    // The guest signs in (which saves the guest's first pages), an option is
    // saved, and the program ends.
    qint64 elapsed = 0;
    const int code = RunChild(PENNARO_SANDBOX_CHILD,
        WriteScreen("import QtQuick 2.15\nItem {\n"
                    "  Timer { interval: 50; running: true\n"
                    "    onTriggered: { bridge.guestLogin(); later.start() } }\n"
                    "  Timer { id: later; interval: 1500\n"
                    "    onTriggered: { Option.saveKey('privacy', 'checked'); Option.save();\n"
                    "      console.log('[Test] saved'); Qt.quit() } } }"),
        &elapsed);
    EXPECT_EQ(code, 0);
    const QByteArray log = LogFile(PENNARO_SANDBOX_CHILD);
    ASSERT_TRUE(log.contains("[Test] saved")) << log.constData();
    // What the run wrote is there to be checked.
    for (const char *name : { "pennaro.log", "note.setting", "crashes", "cache_image", "data" })
        EXPECT_TRUE(QFileInfo::exists(data + "/" + name)) << name;
    EXPECT_FALSE(QDir(data + "/data").entryList(QDir::Files).isEmpty());

    EXPECT_EQ(OpenToOthers(data), QStringList());
    const QString cache = pennaro::test::TestHomePath() + "/cache/"
        + QFileInfo(PENNARO_SANDBOX_CHILD).fileName();
    ASSERT_TRUE(QFileInfo::exists(cache));
    EXPECT_EQ(OpenToOthers(cache), QStringList());
}
