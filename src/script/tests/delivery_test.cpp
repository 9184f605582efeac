// Script events from the broadcast to event.on_event: payload forms, order,
// a thread held up by one extension, and the backlog limits.
#include "logfile.h"
#include "scriptfixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <climits>

namespace silk::test {
namespace {

using Delivery = ScriptFixture;
using pennaro::test::LogFileLines;

// Events reported by the echo fixture whose text starts with `prefix`.
QStringList EchoedEvents(qint64 extension, const QString &prefix)
{
    return ScriptRecorder::Get().values("event", extension).filter(
        QRegularExpression("^" + QRegularExpression::escape(prefix)));
}

// The counts of the file lines "dropped N script events", in order.
QList<long> DroppedCounts()
{
    QList<long> counts;
    const QRegularExpression line("dropped (\\d+) script events");
    for (const QString &text : LogFileLines()) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            counts << match.captured(1).toLong();
    }
    return counts;
}

void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST_F(Delivery, PayloadsReachLuaAsSent)
{
    const QString base = Base("base");
    CopyFixture("echo", base);
    Start({ base });
    ScriptSystem &system = *system_;
    const struct
    {
        std::function<void()> send;
        QString expected;
    } cases[] = {
        { [&] { system.dispatchEvent("text", ""); }, "text(1) string:" },
        { [&] { system.dispatchEventStrings("strings", {}); }, "strings(0)" },
        { [&] { system.dispatchEventStrings("pair", { "a", "中文" }); },
            "pair(2) string:a string:中文" },
        { [&] { system.dispatchEventNumbers("document.key.press", { 67108864, 65 }); },
            "document.key.press(2) integer:67108864 integer:65" },
        { [&] { system.dispatchEventNumbers("limits", { LLONG_MIN, LLONG_MAX }); },
            "limits(2) integer:-9223372036854775808 integer:9223372036854775807" },
        { [&] { system.dispatchEventNumbers("numbers", {}); }, "numbers(0)" },
        { [&] { system.dispatchEvent("nul", QString::fromUtf8("a\0b", 3)); }, "nul(1) string:a" },
    };
    QStringList expected;
    for (const auto &row : cases) {
        row.send();
        expected << row.expected;
    }
    ASSERT_TRUE(WaitForReports("event", int(expected.size())));
    EXPECT_EQ(ScriptRecorder::Get().values("event"), expected);
}

TEST_F(Delivery, TwoExtensionsSeeTheSameOrder)
{
    const QString base = Base("base");
    CopyFixture("echo", base, "a");
    CopyFixture("echo", base, "b");
    Start({ base });
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        if (i % 2) {
            system_->dispatchEventNumbers("n", { i });
            expected << QString("n(1) integer:%1").arg(i);
        } else {
            system_->dispatchEvent("s", QString::number(i));
            expected << QString("s(1) string:%1").arg(i);
        }
    }
    ASSERT_TRUE(WaitForReports("event", 400));
    EXPECT_EQ(ScriptRecorder::Get().values("event", IdOf("a")), expected);
    EXPECT_EQ(ScriptRecorder::Get().values("event", IdOf("b")), expected);
}

TEST_F(Delivery, EventsQueuedWhileAnExtensionWaitsAllArriveOnceInOrder)
{
    const QString base = Base("base");
    CopyFixture("waiter", base);
    CopyFixture("echo", base);
    Start({ base });
    const QString file = tmp_.filePath("release");
    system_->dispatchEvent("wait", file);
    ASSERT_TRUE(WaitForReports("waiting", 1));

    // Far more than the ring holds: the rest waits in order, none is lost.
    constexpr int kEvents = 3000;
    QStringList expectedWaiter;
    QStringList expectedEcho;
    for (int i = 0; i < kEvents; ++i) {
        system_->dispatchEventNumbers("n", { i });
        expectedWaiter << QString("n:%1").arg(i);
        expectedEcho << QString("n(1) integer:%1").arg(i);
    }
    Touch(file);
    ASSERT_TRUE(WaitUntil([&] { return EchoedEvents(IdOf("echo"), "n(").size() >= kEvents; }));
    ASSERT_TRUE(WaitUntil(
        [&] { return ScriptRecorder::Get().values("event", IdOf("waiter")).size() >= kEvents; }));
    EXPECT_EQ(ScriptRecorder::Get().values("event", IdOf("waiter")), expectedWaiter);
    EXPECT_EQ(EchoedEvents(IdOf("echo"), "n("), expectedEcho);
}

TEST_F(Delivery, ABacklogDropsLogLinesFirstAndOtherEventsOnlyPastTheCap)
{
    const QString base = Base("base");
    CopyFixture("waiter", base);
    Start({ base });
    const qint64 waiter = IdOf("waiter");
    const QString file = tmp_.filePath("release");
    system_->dispatchEvent("wait", file);
    ASSERT_TRUE(WaitForReports("waiting", 1));

    // Nothing below runs the event loop, so only these posts reach the queue.
    constexpr int kLines = 1000;
    for (int i = 0; i < kLines; ++i)
        system_->dispatchEventStrings("lua.log", { QString("line %1").arg(i) });
    system_->dispatchEvent("ping", "after the lines");
    constexpr int kFlood = ExtensionThread::kEventBacklog + 5000;
    for (int i = 0; i < kFlood; ++i)
        system_->dispatchEventNumbers("e", { i });
    Touch(file);

    ASSERT_TRUE(WaitForReports("event", 1, waiter));
    ASSERT_TRUE(WaitUntil([&] {
        const QStringList events = ScriptRecorder::Get().values("event", waiter);
        return !events.isEmpty() && events.last().startsWith("e:")
            && events.size() > ExtensionThread::kEventBacklog - 2000;
    }));
    // Whatever got in is delivered by now; this event finds room and reports
    // the second run of drops.
    system_->dispatchEvent("last", "");
    ASSERT_TRUE(WaitUntil([&] { return ScriptRecorder::Get().values("event", waiter).last() == "last:"; }));

    const QStringList lines = ScriptRecorder::Get().values("log", waiter).filter(QRegularExpression("^line "));
    const int acceptedLines = lines.size();
    EXPECT_GT(acceptedLines, 500);
    EXPECT_LT(acceptedLines, int(ExtensionThread::kLogLineBacklog));
    for (int i = 0; i < acceptedLines; ++i)
        ASSERT_EQ(lines[i], QString("line %1").arg(i));

    QStringList events = ScriptRecorder::Get().values("event", waiter);
    ASSERT_EQ(events.takeFirst(), "ping:after the lines");
    ASSERT_EQ(events.takeLast(), "last:");
    const int acceptedEvents = events.size();
    EXPECT_LT(acceptedEvents, int(ExtensionThread::kEventBacklog));
    EXPECT_GT(acceptedEvents, int(ExtensionThread::kEventBacklog) - 1000);
    for (int i = 0; i < acceptedEvents; ++i)
        ASSERT_EQ(events[i], QString("e:%1").arg(i));

    // The second run also counts log lines broadcast while the queue drained.
    const QList<long> dropped = DroppedCounts();
    ASSERT_EQ(dropped.size(), 2);
    EXPECT_EQ(dropped[0], kLines - acceptedLines);
    EXPECT_GE(dropped[1], kFlood - acceptedEvents);
}

TEST_F(Delivery, AHandlerLookupThatFindsNothingFailsPerEventAndNoTableIsSilent)
{
    const QString base = Base("base");
    // Counts its lookups of on_event, that is, the events it received.
    WriteExtension(base, "no-handler", R"(
        event = setmetatable({}, { __index = function(_, key) t.report("lookup", key) end })
    )");
    WriteExtension(base, "no-table", "function activate() end");
    // Last in path order: once it has an event, the others have it too.
    CopyFixture("echo", base, "witness");
    Start({ base });
    for (int i = 0; i < 3; ++i)
        system_->dispatchEvent("e", QString::number(i));
    ASSERT_TRUE(WaitUntil([&] { return EchoedEvents(IdOf("witness"), "e(").size() == 3; }));
    // Log lines written so far are broadcast by now; a last event behind them
    // marks the point where everything sent has been handled.
    QCoreApplication::processEvents();
    system_->dispatchEvent("fence", "");
    ASSERT_TRUE(WaitUntil([&] { return EchoedEvents(IdOf("witness"), "fence(").size() == 1; }));

    const QStringList lookups = ScriptRecorder::Get().values("lookup");
    EXPECT_GE(lookups.size(), 3);
    EXPECT_EQ(lookups.filter("on_event").size(), lookups.size());
    EXPECT_EQ(log_->count("[ScriptExtention][onEvent]event error: attempt to call a nil value"),
        lookups.size());
    // The stack is balanced after every call, failed or not.
    EXPECT_TRUE(LogFileLines().filter("__dispatch_event").isEmpty());
}

TEST_F(Delivery, WithoutExtensionsABroadcastDoesNothing)
{
    Start({ Base("empty") });
    EXPECT_TRUE(system_->extensions().isEmpty());
    log_->clear();
    system_->dispatchEvent("e", "x");
    system_->dispatchEventStrings("lua.log", { "x" });
    system_->dispatchEventNumbers("e", { 1 });
    EXPECT_TRUE(log_->lines().isEmpty());
}

} // namespace
} // namespace silk::test
