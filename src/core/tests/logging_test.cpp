/*
 * Checks the program's log message handler end to end. Messages from Qt's macros and from the Log*
 * helpers are read back from the log file through the test utilities. They are also counted in a
 * LogManager list registered with SetLogList, and caught through a ScriptEventHook that records
 * lua.log broadcasts. The Logging fixture installs the handler and the list in SetUp, and TearDown
 * undoes both and clears the hook, so each case leaves the process as it found it. The last two
 * cases run the logchild program as a process of its own to see what happens before the
 * application object exists and on a fatal message.
 */
#include <gtest/gtest.h>

#include "logging.h"
#include "logmanager.h"
#include "logfile.h"
#include "pathhelper.h"
#include "scripteventhook.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest/QTest>

#include <thread>
#include <vector>

using pennaro::test::LogFileLines;

namespace {

// Every message of the test goes through the program's handler; each test
// case runs in a process of its own with its own log file.
class Logging : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pennaro::SetLogList(&list_);
        // qInstallMessageHandler returns the handler it replaces; it is kept so TearDown can put
        // it back.
        previous_ = qInstallMessageHandler(&LogMessageHandler);
    }
    // The previous handler goes back first, so no message reaches the program's handler after the
    // list pointer is cleared. The empty hook stops later broadcasts from writing into broadcast_,
    // which is destroyed with the fixture.
    void TearDown() override
    {
        qInstallMessageHandler(previous_);
        pennaro::SetLogList(nullptr);
        pennaro::SetScriptEventHook({});
    }

    // types is a bit mask of list types as the EveryType case pairs them: 1 debug, 2 info, 4
    // warning, 8 critical. 15 selects all four.
    int ListCount(int types, const QString &filter)
    {
        return list_.getLogsWithFilter(types, filter).size();
    }

    // Records the "lua.log" broadcasts.
    void HookLuaLog()
    {
        pennaro::ScriptEventHook hook;
        // Only the lua.log event is recorded; any other event name passed to the hook is ignored.
        hook.dispatchEventStrings = [this](const QString &name, const QStringList &strings) {
            if (name == QLatin1String("lua.log"))
                broadcast_ += strings;
        };
        pennaro::SetScriptEventHook(hook);
    }

    // Registered through SetLogList in SetUp; TearDown clears that registration before this member
    // is destroyed.
    pennaro::LogManager list_;
    QStringList broadcast_;
    QtMessageHandler previous_ = nullptr;
};

// Builds an anchored regex for one whole file line: a bracketed date and time with milliseconds,
// the logger name "logger", the level, then the escaped text. Example: level "info" and text "a.b"
// end in \[logger\] \[info\] a\.b$. The level goes in unescaped, so it must be plain letters.
QString FileLinePattern(const QString &level, const QString &text)
{
    return QStringLiteral(
        R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] \[logger\] \[%1\] %2$)")
        .arg(level, QRegularExpression::escape(text));
}

// Rereads the whole file on every call. The tests call it right after logging, so they expect the
// line to be on disk by the time the log call returns.
bool FileHasLine(const QString &level, const QString &text)
{
    const QRegularExpression re(FileLinePattern(level, text));
    for (const QString &line : LogFileLines()) {
        if (re.match(line).hasMatch())
            return true;
    }
    return false;
}

} // namespace

// qWarning without noquote puts quotes around the QString and a space between the two parts, hence
// the expected text. The Chinese characters check that UTF-8 survives. The file must end in CRLF
// and hold no blank line, which an extra LF would make.
TEST_F(Logging, FileLinesFollowThePatternAndEndInCrLf)
{
    qWarning() << "[Test] pattern" << QStringLiteral("quoted 你好");
    const QByteArray bytes = pennaro::test::LogFileBytes();
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.contains("\n\n"));
    EXPECT_TRUE(FileHasLine("warning", QStringLiteral("[Test] pattern \"quoted 你好\"")))
        << bytes.toStdString();
}

// Eight ways of logging, each with its expected file level and single list type. The file check
// runs right after each call, while the list checks wait until processEvents has run.
TEST_F(Logging, EveryTypeHasItsFileLevelAndListType)
{
    struct Case
    {
        std::function<void(const QString &)> log;
        const char *level;
        int type;
    };
    const std::vector<Case> cases = {
        { [](const QString &t) { qDebug().noquote() << t; }, "debug", 1 },
        { [](const QString &t) { qInfo().noquote() << t; }, "info", 2 },
        { [](const QString &t) { qWarning().noquote() << t; }, "warning", 4 },
        { [](const QString &t) { qCritical().noquote() << t; }, "critical", 8 },
        { &LogDebug, "debug", 1 },
        { &LogInfo, "info", 2 },
        { &LogWarn, "warning", 4 },
        { &LogError, "critical", 8 },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString text = QStringLiteral("case-%1-text").arg(i);
        cases[i].log(text);
        EXPECT_TRUE(FileHasLine(cases[i].level, text)) << i;
    }
    QCoreApplication::processEvents();
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString text = QStringLiteral("case-%1-text").arg(i);
        EXPECT_EQ(ListCount(cases[i].type, text), 1) << i;
        // 15 & ~type is every other list type. For example, type 4 gives 11 (1|2|8), and the line
        // must appear under none of them.
        EXPECT_EQ(ListCount(15 & ~cases[i].type, text), 0) << i;
    }
}

// A warning from another thread is expected in the file as soon as that thread is joined, but it
// is neither listed nor broadcast until the main thread's event loop runs. qWaitFor spins that
// loop for up to 5000 ms.
TEST_F(Logging, WorkerWarningIsInTheFileAtOnceAndInTheListAfterTheLoopRuns)
{
    HookLuaLog();
    const QString text = QStringLiteral("[Worker] disk is slow");
    std::thread worker([&] { qWarning().noquote() << text; });
    worker.join();

    EXPECT_TRUE(FileHasLine("warning", text));
    EXPECT_EQ(ListCount(15, text), 0);
    EXPECT_TRUE(broadcast_.isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return ListCount(4, text) == 1; }, 5000));
    EXPECT_EQ(broadcast_, QStringList { text });
}

// Four threads log 300 lines each. All 1200 lines must match a whole-line pattern, so interleaved
// or split writes would lower the count.
TEST_F(Logging, ManyThreadsWriteWholeLines)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                LogInfo(QStringLiteral("[Burst] thread %1 line %2").arg(t).arg(i));
        });
    }
    for (auto &thread : threads)
        thread.join();
    const QRegularExpression re(
        FileLinePattern("info", "[Burst] thread ").chopped(1) + R"(\d+ line \d+$)");
    int matched = 0;
    for (const QString &line : LogFileLines())
        matched += re.match(line).hasMatch() ? 1 : 0;
    EXPECT_EQ(matched, kThreads * kLines);
}

// About 7.5 MB of info lines go straight to the logger, and flush makes the sizes on disk final.
// Only pennaro.log and two rotated files may remain, each at most 0x200000 bytes (2 MiB).
// pennaro.2.log must be filled to within 2000 bytes of that size, since one line is just over 1000
// bytes.
TEST_F(Logging, RotationKeepsExactlyTwoRotatedFiles)
{
    const std::string chunk(1000, 'x');
    // Over three and a half files' worth.
    for (int i = 0; i < 7500; ++i)
        GetLogger()->info("{} {}", i, chunk);
    GetLogger()->flush();

    const QDir dir(PathHelper::GetAppDataLocation());
    const QStringList files
        = dir.entryList({ QStringLiteral("pennaro*") }, QDir::Files, QDir::Name);
    // QDir::Name sorting gives the rotated files before pennaro.log.
    EXPECT_EQ(files, QStringList({ "pennaro.1.log", "pennaro.2.log", "pennaro.log" }));
    for (const QString &name : files)
        EXPECT_LE(QFileInfo(dir.filePath(name)).size(), 0x200000) << name.toStdString();
    EXPECT_GT(QFileInfo(dir.filePath("pennaro.2.log")).size(), 0x200000 - 2000);
}

// The hook logs a line of its own while it handles a broadcast. The test expects one call only:
// the hook's line is written to the file and the list but not passed to the hook again. qWait and
// three processEvents rounds give such a repeat time to show up.
TEST_F(Logging, LineLoggedDuringLuaLogBroadcastIsNotBroadcastAgain)
{
    int calls = 0;
    pennaro::ScriptEventHook hook;
    hook.dispatchEventStrings = [&](const QString &, const QStringList &strings) {
        ++calls;
        broadcast_ += strings;
        qDebug().noquote() << "[Hook] saw" << strings.value(0);
    };
    pennaro::SetScriptEventHook(hook);

    qDebug().noquote() << "first line";
    QTest::qWait(50);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(broadcast_, QStringList { "first line" });
    // The hook's own line still reaches the file and the list.
    EXPECT_TRUE(FileHasLine("debug", "[Hook] saw first line"));
    EXPECT_EQ(ListCount(1, "[Hook] saw first line"), 1);
}

// Lines starting with the tags in own are expected in the list but not in the hook. "[Luau]" and
// "[ScriptSystem]" do not match those tags, so they must be broadcast, in the order they were
// logged.
TEST_F(Logging, ExtensionLinesAreNotBroadcastBackToExtensions)
{
    HookLuaLog();
    const QStringList own = {
        "[Lua] from an extension",
        "[ScriptExtention][onEvent]event error: boom",
        "[ScriptExtention] load file error: x",
        "[lua][error]boom",
        "__dispatch_event ext_id:1 L:0x1 top 2",
    };
    for (const QString &line : own)
        LogInfo(line);
    LogInfo(QStringLiteral("[Luau] not an extension"));
    LogInfo(QStringLiteral("[ScriptSystem]package exist: /x/package.lua"));
    // Lines reach the main thread in order: once the last is listed, every
    // broadcast has been made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ListCount(2, "package exist") == 1; }, 5000));
    EXPECT_EQ(broadcast_,
        QStringList({ "[Luau] not an extension", "[ScriptSystem]package exist: /x/package.lua" }));
}

// The fixture sets no hook, and TearDown of any earlier case left an empty one, so the line is
// listed while broadcast_ stays empty.
TEST_F(Logging, NothingIsBroadcastWithoutAScriptSystem)
{
    qInfo() << "no hook";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ListCount(2, "no hook") == 1; }, 5000));
    EXPECT_TRUE(broadcast_.isEmpty());
}

namespace {

// out holds the child's stdout lines, fileText the log file it reported, and crashed whether Qt
// saw a crash exit. All three stay empty or false when the child does not finish within 60 s.
struct ChildRun
{
    QStringList out;
    QString fileText;
    bool crashed = false;
};

// The child's temporary home is removed when it exits normally, so it is
// kept and removed here.
ChildRun RunLogChild(const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PENNARO_TEST_KEEP_HOME", "1");
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(PENNARO_LOG_CHILD), arguments);
    ChildRun run;
    // On a timeout the empty run is returned; crashed is then false, so the fatal case fails on
    // its crash check.
    if (!child.waitForFinished(60000))
        return run;
    run.crashed = child.exitStatus() == QProcess::CrashExit;
    run.out = QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Only the file= line printed by the child names its log; mid(5) skips the "file=" prefix.
    for (const QString &line : run.out) {
        if (!line.startsWith("file="))
            continue;
        QFile file(line.mid(5));
        if (file.open(QIODevice::ReadOnly))
            run.fileText = QString::fromUtf8(file.readAll());
        // The removal is limited to a directory whose path starts with $TMPDIR (default /tmp)
        // followed by /pennaro-test-; any other path is left in place.
        const QString home = QProcessEnvironment::systemEnvironment().value("TMPDIR", "/tmp");
        QDir dir = QFileInfo(line.mid(5)).dir();
        // <home>/data/log_child/pennaro.log: remove <home>.
        if (dir.cdUp() && dir.cdUp() && dir.absolutePath().startsWith(home + "/pennaro-test-"))
            dir.removeRecursively();
    }
    return run;
}

} // namespace

// The data directory must be the same before and after the application object exists, and both
// lines must be in the file. Only the second line is listed, because the child sets the list after
// the first warning. The list text uses the tag [warn] where the file uses [warning].
TEST(LoggingChild, LineBeforeTheApplicationIsInTheFileButNotInTheList)
{
    const ChildRun run = RunLogChild({});
    ASSERT_FALSE(run.crashed);
    EXPECT_TRUE(run.out.contains("same data directory=1")) << run.out.join('\n').toStdString();
    EXPECT_TRUE(run.fileText.contains("[warning] [Child] before the application\r\n"));
    EXPECT_TRUE(run.fileText.contains("[warning] [Child] with the application\r\n"));
    const QStringList list = run.out.filter("list=");
    ASSERT_EQ(list.size(), 1) << run.out.join('\n').toStdString();
    EXPECT_TRUE(list[0].endsWith("[warn] [Child] with the application"));
}

// qFatal ends the child, which Qt reports as a crash exit. The line must still be in the file,
// with level critical and the formatted number.
TEST(LoggingChild, FatalLineIsOnDiskBeforeTheProcessEnds)
{
    const ChildRun run = RunLogChild({ "fatal" });
    EXPECT_TRUE(run.crashed);
    EXPECT_TRUE(run.fileText.contains("[critical] [Child] fatal 42\r\n"))
        << run.fileText.toStdString();
}
