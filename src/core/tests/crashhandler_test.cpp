// A child process installs the crash handlers and fails for real; the test
// reads its dump and log file.
#include <gtest/gtest.h>

#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

namespace {

struct CrashCase
{
    const char *how;
    int signal_number;
    const char *name;
};

void PrintTo(const CrashCase &c, std::ostream *out)
{
    *out << c.name;
}

class CrashHandler : public ::testing::TestWithParam<CrashCase>
{
};

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_P(CrashHandler, WritesOneDumpAndEndsByTheSignal)
{
    const CrashCase c = GetParam();
    const QString dir = pennaro::test::TestHomePath() + "/" + c.how;
    const QString dumps = dir + "/crashes";
    const QString log = dir + "/crash.log";
    QProcess child;
    child.start(PENNARO_CRASH_CHILD, { c.how, dumps, log });
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), c.signal_number);
    EXPECT_TRUE(child.readAllStandardOutput().contains("second install=0"));

    const QStringList files = QDir(dumps).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QByteArray dump = ReadAll(dumps + "/" + files.first());
    EXPECT_TRUE(dump.contains(
        QByteArray("signal: ") + QByteArray::number(c.signal_number) + " (" + c.name + ")"));
    const int trace = dump.indexOf("backtrace:\n");
    ASSERT_GE(trace, 0);
    EXPECT_GE(dump.mid(trace).count('\n'), 3) << dump.constData();

    const QByteArray logged = ReadAll(log);
    EXPECT_TRUE(logged.contains("[Sandbox]dump guid is " + files.first().toUtf8() + "\r\n"));
    EXPECT_EQ(logged.contains("[Sandbox]abort: 6\r\n"), c.signal_number == SIGABRT);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashHandler,
    ::testing::Values(CrashCase { "segv", SIGSEGV, "SIGSEGV" },
        CrashCase { "fpe", SIGFPE, "SIGFPE" }, CrashCase { "ill", SIGILL, "SIGILL" },
        CrashCase { "bus", SIGBUS, "SIGBUS" }, CrashCase { "abort", SIGABRT, "SIGABRT" }),
    [](const ::testing::TestParamInfo<CrashCase> &info) { return std::string(info.param.how); });

TEST(CrashHandlerDump, UnwritableDumpDirectoryIsLoggedAsFailed)
{
    // A file where the dump directory should be.
    const QString dumps = pennaro::test::TestHomePath() + "/not_a_dir";
    QFile blocker(dumps);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString log = pennaro::test::TestHomePath() + "/failed.log";
    QProcess child;
    child.start(PENNARO_CRASH_CHILD, { "segv", dumps, log });
    ASSERT_TRUE(child.waitForFinished(20000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), SIGSEGV);
    EXPECT_TRUE(ReadAll(log).contains("[Sandbox]dump failed\r\n"));
}
