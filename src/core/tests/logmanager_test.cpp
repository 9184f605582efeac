/*
 * Checks pennaro::LogManager as a store and as a console. addLog and FormatLogLine build the
 * listed lines, and getLogsWithFilter and getLogsWithFilterAfter select them by type bits, text
 * and serial. onInput runs a built-in command or broadcasts the line through the script event
 * hook, or both. The fixture's hook records each dispatchEvent as name|text in events_. TearDown
 * clears that hook and the thread-name source so no case affects the next. The thread list is also
 * checked on its own through GetThreadListText.
 */
#include <gtest/gtest.h>

#include "logcapture.h"
#include "logmanager.h"
#include "scripteventhook.h"
#include "threadlist.h"

#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <pthread.h>
#include <thread>

namespace {

// Reads the content property of each item in list order, so comparisons include the time and tag
// prefix in front of the text.
QStringList Contents(const QList<QObject *> &items)
{
    QStringList out;
    for (QObject *item : items)
        out << item->property("content").toString();
    return out;
}

class LogManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pennaro::ScriptEventHook hook;
        // Joins the event name and text with | so one string records both, for example "log|{...}"
        // for a console line.
        hook.dispatchEvent
            = [this](const QString &name, const QString &text) { events_ << name + "|" + text; };
        pennaro::SetScriptEventHook(hook);
    }
    void TearDown() override
    {
        pennaro::SetScriptEventHook({});
        SetThreadNameSource({});
    }

    pennaro::LogManager manager_;
    QStringList events_;
};

} // namespace

// For type 16 the tag is empty, so the pattern expects two spaces between the closing bracket of
// the time and hello. The date in the time has two-digit fields only.
TEST_F(LogManagerTest, LineCarriesTimeTagAndText)
{
    struct Case
    {
        int type;
        const char *tag;
    };
    const Case cases[]
        = { { 1, "[debug]" }, { 2, "[info]" }, { 4, "[warn]" }, { 8, "[error]" }, { 16, "" } };
    for (const Case &c : cases) {
        const QString line = pennaro::FormatLogLine(c.type, "hello");
        const QString pattern
            = QStringLiteral(R"(^\[\d\d-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] %1 hello$)")
                  .arg(QRegularExpression::escape(c.tag));
        EXPECT_TRUE(QRegularExpression(pattern).match(line).hasMatch()) << line.toStdString();
    }
}

// A single addLog must give one item with its type, a time property of 0 and the [warn] tag, and
// emit logAdded once.
TEST_F(LogManagerTest, ItemHasTypeContentAndTimeZero)
{
    int added = 0;
    QObject::connect(&manager_, &pennaro::LogManager::logAdded, [&] { ++added; });
    manager_.addLog(4, "careful");
    const QList<QObject *> items = manager_.getLogsWithFilter(15, "");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->property("log_type").toInt(), 4);
    EXPECT_EQ(items[0]->property("time").toLongLong(), 0);
    EXPECT_TRUE(items[0]->property("content").toString().endsWith("] [warn] careful"));
    EXPECT_EQ(added, 1);
}

TEST_F(LogManagerTest, TheLine10001DropsTheFirst)
{
    for (int i = 0; i < pennaro::LogManager::kMaxItems; ++i)
        manager_.addLog(1, QStringLiteral("line %1;").arg(i));
    QStringList all = Contents(manager_.getLogsWithFilter(1, ""));
    ASSERT_EQ(all.size(), 10000);
    EXPECT_TRUE(all.first().endsWith(" line 0;"));

    manager_.addLog(1, "line 10000;");
    all = Contents(manager_.getLogsWithFilter(1, ""));
    ASSERT_EQ(all.size(), 10000);
    EXPECT_TRUE(all.first().endsWith(" line 1;"));
    EXPECT_TRUE(all.last().endsWith(" line 10000;"));
}

// The filter "  NET " is trimmed and matched without regard to case. Types 3 (debug|info) keep
// "[Net] connect" and "network up" but not "disk full". Types 12 (warn|error) keep the other two
// net lines, and types 0 select nothing.
TEST_F(LogManagerTest, FilterByTypeBitsAndCaseInsensitiveText)
{
    manager_.addLog(1, "[Net] connect");
    manager_.addLog(2, "network up");
    manager_.addLog(2, "disk full");
    manager_.addLog(4, "[NET] timeout");
    manager_.addLog(8, "net error");

    const QStringList found = Contents(manager_.getLogsWithFilter(3, "  NET "));
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found[0].endsWith("[debug] [Net] connect"));
    EXPECT_TRUE(found[1].endsWith("[info] network up"));

    EXPECT_EQ(manager_.getLogsWithFilter(12, "net").size(), 2);
    EXPECT_EQ(manager_.getLogsWithFilter(15, "").size(), 5);
    EXPECT_TRUE(manager_.getLogsWithFilter(0, "").isEmpty());
}

// Serials start at 1, and lastSerial is 0 on an empty manager. getLogsWithFilterAfter returns only
// items with a serial above after, still filtered by type and text. With shown = 2, the new lines
// have serials 3 to 5.
TEST_F(LogManagerTest, HandsOutOnlyTheLinesAfterASerial)
{
    EXPECT_EQ(manager_.lastSerial(), 0);
    EXPECT_TRUE(manager_.getLogsWithFilterAfter(15, "", 0).isEmpty());
    manager_.addLog(1, "old net");
    manager_.addLog(8, "old disk");
    const qlonglong shown = manager_.lastSerial();
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(manager_.getLogsWithFilterAfter(15, "", shown).isEmpty());

    manager_.addLog(2, "new net");
    manager_.addLog(8, "new disk");
    manager_.addLog(8, "new NET error");
    struct Case
    {
        int types;
        const char *filter;
        qlonglong after;
        QStringList endings;
    };
    // The last case reads lastSerial after all five adds, so it asks after serial 5 and nothing is
    // newer.
    const Case cases[] = {
        { 15, "", shown, { "] [info] new net", "] [error] new disk", "] [error] new NET error" } },
        { 8, "net", shown, { "] [error] new NET error" } },
        { 1, "", shown, {} },
        { 15, "net", 0, { "] [debug] old net", "] [info] new net", "] [error] new NET error" } },
        { 15, "", manager_.lastSerial(), {} },
    };
    for (const Case &c : cases) {
        const QStringList found = Contents(manager_.getLogsWithFilterAfter(c.types, c.filter, c.after));
        ASSERT_EQ(found.size(), c.endings.size()) << c.types << " " << c.filter << " " << c.after;
        for (int i = 0; i < found.size(); ++i)
            EXPECT_TRUE(found[i].endsWith(c.endings[i])) << found[i].toStdString();
    }
    QList<QObject *> items = manager_.getLogsWithFilter(15, "");
    ASSERT_EQ(items.size(), 5);
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->property("serial").toLongLong(), i + 1);
}

TEST_F(LogManagerTest, SerialsKeepRisingPastTheDroppedLines)
{
    for (int i = 0; i < pennaro::LogManager::kMaxItems + 5; ++i)
        manager_.addLog(1, QStringLiteral("line %1;").arg(i));
    EXPECT_EQ(manager_.lastSerial(), pennaro::LogManager::kMaxItems + 5);
    // A view that last showed a dropped line gets everything still kept.
    EXPECT_EQ(manager_.getLogsWithFilterAfter(1, "", 3).size(), pennaro::LogManager::kMaxItems);
    const QStringList tail = Contents(manager_.getLogsWithFilterAfter(1, "", manager_.lastSerial() - 2));
    ASSERT_EQ(tail.size(), 2);
    EXPECT_TRUE(tail[0].endsWith(QStringLiteral(" line %1;").arg(pennaro::LogManager::kMaxItems + 3)));
}

// The leading spaces and trailing tab are trimmed. The line is then sent as event "log" with a
// JSON object whose content has its quotes escaped and is indented by four spaces; the Chinese
// text is kept as is.
TEST_F(LogManagerTest, ConsoleLineIsBroadcastAsIndentedJson)
{
    manager_.onInput(QStringLiteral("  say \"hi\" 你好\t"));
    ASSERT_EQ(events_.size(), 1);
    EXPECT_EQ(events_[0], QStringLiteral("log|{\n    \"content\": \"say \\\"hi\\\" 你好\"\n}"));
}

// A line of whitespace only is dropped before any broadcast.
TEST_F(LogManagerTest, EmptyConsoleLineBroadcastsNothing)
{
    manager_.onInput("   \t ");
    EXPECT_TRUE(events_.isEmpty());
}

// PWD is not the command pwd, so it is only broadcast. pwd both logs the current directory and is
// broadcast, as events_ grows to 2.
TEST_F(LogManagerTest, CommandsAreCaseSensitive)
{
    pennaro::test::LogCapture capture;
    manager_.onInput("PWD");
    EXPECT_EQ(events_.size(), 1);
    EXPECT_FALSE(capture.contains("current dir:"));
    manager_.onInput("pwd");
    EXPECT_EQ(events_.size(), 2);
    EXPECT_TRUE(capture.contains("current dir:"));
}

// Without a user-count source, user reports 0. Without a test-error action, error logs a message
// instead. Each of the five inputs, device included, is also broadcast, giving five events.
TEST_F(LogManagerTest, UserAndErrorCommands)
{
    pennaro::test::LogCapture capture;
    manager_.onInput("user");
    EXPECT_TRUE(capture.contains("current user count: 0"));
    manager_.SetUserCountSource([] { return 3; });
    manager_.onInput("user");
    EXPECT_TRUE(capture.contains("current user count: 3"));

    manager_.onInput("error");
    EXPECT_TRUE(capture.contains("[LogManager] no sync client to send the test error"));
    int errors = 0;
    manager_.SetTestErrorAction([&] { ++errors; });
    manager_.onInput("error");
    EXPECT_EQ(errors, 1);
    manager_.onInput("device");
    EXPECT_EQ(events_.size(), 5);
}

// One thread gets its name only from the thread-name source, the other only from
// pthread_setname_np. The sleep loops keep both alive until the command has listed them. Two
// captured lines are expected: the current thread's id and QThread object name, then a table.
TEST_F(LogManagerTest, ThreadCommandListsTheProcessThreads)
{
    std::atomic<qint64> registeredId { 0 }, namedId { 0 };
    std::atomic<bool> stop { false };
    std::thread registered([&] {
        registeredId = CurrentThreadId();
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    std::thread named([&] {
        pthread_setname_np(pthread_self(), "OsNamedWorker");
        namedId = CurrentThreadId();
        while (!stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Both ids must be set before the source is installed and the command runs; otherwise the
    // source and the row lookups would use id 0.
    while (!registeredId || !namedId)
        std::this_thread::yield();
    SetThreadNameSource([&] {
        return QHash<qint64, QString> { { registeredId.load(), "ExtensionThread" } };
    });

    pennaro::test::LogCapture capture;
    manager_.onInput("thread");
    stop = true;
    registered.join();
    named.join();

    const QStringList lines = capture.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0],
        QStringLiteral("current thread: %1 %2")
            .arg(CurrentThreadId())
            .arg(QThread::currentThread()->objectName()));
    ASSERT_TRUE(lines[1].startsWith("threads:\nID    ThreadId   ThreadName\n"));
    const QStringList rows = lines[1].split('\n').mid(2);
    // Rows are split at four spaces: field 1 is the thread id, and everything from field 2 on is
    // the name. An id that is not found gives <missing>, so the failure shows in the comparison.
    auto rowOf = [&](qint64 id) {
        for (const QString &row : rows) {
            if (row.section("    ", 1, 1) == QString::number(id))
                return row.section("    ", 2);
        }
        return QStringLiteral("<missing>");
    };
    // The main thread is expected as MainThread. The source's name is used for the registered
    // thread, and the OS name for the other one.
    EXPECT_EQ(rowOf(CurrentThreadId()), "MainThread");
    EXPECT_EQ(rowOf(registeredId), "ExtensionThread");
    EXPECT_EQ(rowOf(namedId), "OsNamedWorker");
}

// Skips the header line. Each row must have a running number from 1, an id and a name, with the
// names in ascending order.
TEST(ThreadList, RowsAreNumberedAndSortedByName)
{
    const QStringList rows = GetThreadListText().split('\n', Qt::SkipEmptyParts).mid(1);
    ASSERT_FALSE(rows.isEmpty());
    QString previous;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList fields = rows[i].split("    ");
        ASSERT_EQ(fields.size(), 3) << rows[i].toStdString();
        EXPECT_EQ(fields[0], QString::number(i + 1));
        EXPECT_LE(previous, fields[2]);
        previous = fields[2];
    }
}
