// A child process installs the crash handlers and fails for real; the test
// reads its dump and log file.
#include <gtest/gtest.h>

#include "testhome.h"

#include <QDir>
#include <QFileInfo>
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

// The crash child run to its end. Its temporary home outlives it (a process
// that ends by a signal removes nothing), so it goes with this object.
struct ChildRun
{
    ChildRun(const QString &how, const QString &dumps, const QString &log)
    {
        process.start(PENNARO_CRASH_CHILD, { how, dumps, log });
        EXPECT_TRUE(process.waitForFinished(60000));
        output = process.readAllStandardOutput();
    }
    ~ChildRun()
    {
        const QString home = Printed("home=");
        if (!home.isEmpty())
            QDir(home).removeRecursively();
    }

    // The rest of the line the child printed after `key`.
    QString Printed(const QByteArray &key) const
    {
        const int at = output.indexOf(key);
        return at < 0 ? QString()
                      : QString::fromLocal8Bit(output.mid(at + key.size()).split('\n').first());
    }

    QProcess process;
    QByteArray output;
};

// The one dump the child wrote, or an empty name (a failure is recorded).
QString OnlyDump(const QString &dumps)
{
    const QStringList files = QDir(dumps).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 1) << files.join(", ").toStdString();
    return files.size() == 1 ? files.first() : QString();
}

} // namespace

TEST_P(CrashHandler, WritesOneDumpAndEndsByTheSignal)
{
    const CrashCase c = GetParam();
    const QString dir = pennaro::test::TestHomePath() + "/" + c.how;
    const QString dumps = dir + "/crashes";
    const QString log = dir + "/crash.log";
    const ChildRun child(c.how, dumps, log);
    EXPECT_TRUE(child.output.contains("second install=0"));
    EXPECT_EQ(child.process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.process.exitCode(), c.signal_number);

    const QString name = OnlyDump(dumps);
    ASSERT_FALSE(name.isEmpty());
    const QByteArray dump = ReadAll(dumps + "/" + name);
    EXPECT_TRUE(dump.contains(
        QByteArray("signal: ") + QByteArray::number(c.signal_number) + " (" + c.name + ")"));
    const int trace = dump.indexOf("backtrace:\n");
    ASSERT_GE(trace, 0);
    EXPECT_GE(dump.mid(trace).count('\n'), 3) << dump.constData();

    const QByteArray logged = ReadAll(log);
    EXPECT_TRUE(logged.contains("[Sandbox]dump guid is " + name.toUtf8() + "\r\n"));
    EXPECT_EQ(logged.contains("[Sandbox]abort: 6\r\n"), c.signal_number == SIGABRT);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashHandler,
    ::testing::Values(CrashCase { "segv", SIGSEGV, "SIGSEGV" },
        CrashCase { "fpe", SIGFPE, "SIGFPE" }, CrashCase { "ill", SIGILL, "SIGILL" },
        CrashCase { "bus", SIGBUS, "SIGBUS" }, CrashCase { "abort", SIGABRT, "SIGABRT" },
        // A worker thread running out of stack: the handler needs that
        // thread's own alternate stack.
        CrashCase { "overflow", SIGSEGV, "SIGSEGV" }),
    [](const ::testing::TestParamInfo<CrashCase> &info) { return std::string(info.param.how); });

TEST(CrashHandlerDump, UnwritableDumpDirectoryIsLoggedAsFailed)
{
    // A file where the dump directory should be.
    const QString dumps = pennaro::test::TestHomePath() + "/not_a_dir";
    QFile blocker(dumps);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString log = pennaro::test::TestHomePath() + "/failed.log";
    const ChildRun child("segv", dumps, log);
    EXPECT_EQ(child.process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.process.exitCode(), SIGSEGV);
    EXPECT_TRUE(ReadAll(log).contains("[Sandbox]dump failed\r\n"));
}

TEST(CrashHandlerDump, CrashLineReachesTheLogFileAfterRotations)
{
    const QString dumps = pennaro::test::TestHomePath() + "/rotated";
    const ChildRun child("rotate", dumps, QString());
    const QString log = child.Printed("log=");
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(child.process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.process.exitCode(), SIGSEGV);
    const QString name = OnlyDump(dumps);
    ASSERT_FALSE(name.isEmpty());

    const QByteArray current = ReadAll(log);
    // Rotated: the current file holds less than the child wrote.
    EXPECT_LT(current.size(), 3 * 1000 * 1000);
    EXPECT_FALSE(current.contains("filler 0 "));
    EXPECT_TRUE(current.contains("[Sandbox]dump guid is " + name.toUtf8() + "\r\n"));
    const QString rotated = QFileInfo(log).absolutePath() + "/pennaro.1.log";
    ASSERT_TRUE(QFileInfo::exists(rotated));
    EXPECT_FALSE(ReadAll(rotated).contains("[Sandbox]dump guid is"));
}
