// Starts the real program on an X server of its own (so other GUI tests
// running in parallel cannot be mistaken for it), waits for its window and
// takes a screenshot of the screen; starts it a second time; crashes it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <pwd.h>
#include <unistd.h>

#include "privatedisplay.h"
#include "testhome.h"

#include <leveldb/db.h>

namespace {

using pennaro::test::PrivateDisplay;
using pennaro::test::StartOnDisplay;
using pennaro::test::Stop;

QString AppDataPath()
{
    return pennaro::test::TestHomePath() + "/data/pennaro";
}

// How long a start may take. Generous because the suite runs many GUI tests
// at once on software OpenGL; a wait ends as soon as its condition holds.
constexpr int kStartMs = 60000;

QByteArray LogFile()
{
    QFile file(AppDataPath() + "/pennaro.log");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The running instance's log: it received the user name of a second start,
// once, and only one instance ran the program's start.
void ExpectTheUserNameHandedOverOnce()
{
    const QByteArray user = getpwuid(getuid())->pw_name;
    const QByteArray received = "[MessageReceiver] recv second app message: \"" + user + "\"";
    EXPECT_TRUE(QTest::qWaitFor([&] { return LogFile().contains(received); }, kStartMs))
        << LogFile().constData();
    EXPECT_EQ(LogFile().count("[MessageReceiver] recv second app message:"), 1);
    EXPECT_EQ(LogFile().count("[Launcher] Pennaro main begin."), 1);
}

} // namespace

TEST(Launch, ProgramShowsItsWindowAndCanBeCaptured)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";

    QProcess app;
    StartOnDisplay(app, display, QStringLiteral(PENNARO_EXE));
    ASSERT_TRUE(app.waitForStarted(10000));

    EXPECT_TRUE(QTest::qWaitFor([&] { return display.HasWindowTitled("Pennaro"); }, kStartMs));
    const QString shot = pennaro::test::TestHomePath() + "/screen.xwd";
    QProcess xwd;
    xwd.setProcessEnvironment(display.environment());
    xwd.setStandardOutputFile(shot);
    xwd.start("xwd", { "-display", display.name(), "-root", "-silent" });
    ASSERT_TRUE(xwd.waitForFinished(30000));
    EXPECT_EQ(xwd.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(xwd.exitCode(), 0) << xwd.readAllStandardError().constData();
    // 1024x768 at 32 bits per pixel plus the header.
    EXPECT_GT(QFileInfo(shot).size(), 1024 * 768 * 4);
    EXPECT_EQ(app.state(), QProcess::Running) << "the program ended by itself";
    Stop(app);
}

TEST(Launch, SecondStartHandsItsUserNameToTheFirstAndExitsZero)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess first;
    StartOnDisplay(first, display, QStringLiteral(PENNARO_EXE));
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.HasWindowTitled("Pennaro"); }, kStartMs));

    QProcess second;
    StartOnDisplay(second, display, QStringLiteral(PENNARO_EXE), { "--extra", "arguments" });
    ASSERT_TRUE(second.waitForFinished(kStartMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The second start brought up nothing of its own.
    ExpectTheUserNameHandedOverOnce();
    EXPECT_EQ(display.CountWindowsTitled("Pennaro"), 1);
    EXPECT_EQ(first.state(), QProcess::Running);
    Stop(first);
}

// A second start at any moment of the first one's start-up, also before the
// first listens or has even taken the lock: whichever of the two comes
// first stays, the other hands it the user name and ends with 0.
class SecondStartDuringStartUp : public testing::TestWithParam<int>
{
};

TEST_P(SecondStartDuringStartUp, HandsItsUserNameOverAndExitsZero)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    QProcess first;
    QProcess second;
    StartOnDisplay(first, display, QStringLiteral(PENNARO_EXE));
    ASSERT_TRUE(first.waitForStarted(10000));
    QTest::qWait(GetParam());
    StartOnDisplay(second, display, QStringLiteral(PENNARO_EXE));
    ASSERT_TRUE(second.waitForStarted(10000));

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning; },
        kStartMs));
    QProcess &ended = first.state() == QProcess::NotRunning ? first : second;
    QProcess &stays = &ended == &first ? second : first;
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0);
    ExpectTheUserNameHandedOverOnce();
    EXPECT_TRUE(QTest::qWaitFor([&] { return display.HasWindowTitled("Pennaro"); }, kStartMs));
    EXPECT_EQ(stays.state(), QProcess::Running);
    Stop(stays);
}

INSTANTIATE_TEST_SUITE_P(Moments, SecondStartDuringStartUp, testing::Values(0, 150, 1000),
    [](const testing::TestParamInfo<int> &info) { return "After" + std::to_string(info.param) + "ms"; });

TEST(Launch, SettingsStoreInUseEndsStartUpPromptlyWithZero)
{
    // This process holds the settings store open, so the program cannot.
    const QString store = AppDataPath() + "/note.setting";
    ASSERT_TRUE(QDir().mkpath(AppDataPath()));
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB *db = nullptr;
    ASSERT_TRUE(leveldb::DB::Open(options, QFile::encodeName(store).toStdString(), &db).ok());
    std::unique_ptr<leveldb::DB> holder(db);

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(PENNARO_EXE), QStringList());
    ASSERT_TRUE(app.waitForFinished(20000)) << "the program kept running";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(
        LogFile().contains("App exit abnormal.Reason is leveldb open failed:" + store.toUtf8()))
        << LogFile().constData();
}

namespace {

struct KillCase
{
    int signal_number;
    const char *logged;
};

void PrintTo(const KillCase &c, std::ostream *out)
{
    *out << c.signal_number;
}

class Crash : public ::testing::TestWithParam<KillCase>
{
};

} // namespace

TEST_P(Crash, SignalWritesOneDumpAndEndsTheProgramByIt)
{
    const KillCase c = GetParam();
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_QUICK_BACKEND", "software");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(PENNARO_EXE), QStringList());
    ASSERT_TRUE(app.waitForStarted(10000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return LogFile().contains("[Sandbox]app started within "); }, kStartMs));

    ASSERT_EQ(kill(static_cast<pid_t>(app.processId()), c.signal_number), 0);
    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_EQ(app.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(app.exitCode(), c.signal_number);

    const QStringList dumps = QDir(AppDataPath() + "/crashes").entryList(QDir::Files);
    ASSERT_EQ(dumps.size(), 1);
    const QByteArray log = LogFile();
    EXPECT_TRUE(log.contains("[Sandbox]dump guid is " + dumps.first().toUtf8()));
    EXPECT_TRUE(log.contains(c.logged)) << log.constData();
}

INSTANTIATE_TEST_SUITE_P(Kill, Crash,
    ::testing::Values(
        KillCase { SIGSEGV, "[Sandbox]dump guid is " }, KillCase { SIGABRT, "[Sandbox]abort: 6" }),
    [](const ::testing::TestParamInfo<KillCase> &info) {
        return std::string(info.param.signal_number == SIGSEGV ? "segv" : "abrt");
    });
