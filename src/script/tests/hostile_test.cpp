// Scripts that fail, misbehave or never return. For each: the failure is
// logged, the program goes on, and another extension gets the next event;
// scripts that hold the thread are interrupted by a reload and by shutdown.
#include "scriptfixture.h"

#include <QCoreApplication>
#include <QTimer>

namespace silk::test {
namespace {

// True the first time any run of this extension asks: endless loops run in
// the first run only, so the run after a reload gets going.
const QByteArray kFirstTime = R"(
local function first_time()
    local marker = EXTENTION_PATH .. "/ran-once"
    local f = io.open(marker)
    if f then f:close() return false end
    io.open(marker, "w"):close()
    return true
end
)";

struct Hostile
{
    // The name becomes the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    QByteArray source;
    // Part of the line logged for the failure.
    QString line;
    // Holds the extension thread until the run is stopped.
    bool holdsThread = false;
    // Two rows lower this to 64 << 20, which is 64 MiB. A 1 << 30 byte string or an endless table
    // then hits the cap quickly.
    std::size_t memoryLimit = ScriptSystem::kDefaultMemoryLimit;
};

// GoogleTest prints a parameter through this in failure messages, instead of dumping its bytes.
void PrintTo(const Hostile &row, std::ostream *out)
{
    *out << row.name;
}

// The tests further down pick rows 2, 6 and 7 by index. Inserting a row before them changes the
// scripts those tests run.
const Hostile kRows[] = {
    { "ErrorInTheChunk", "error('chunk boom')", "[ScriptExtention] load file error:" },
    { "ErrorInActivate", "function activate() error('activate boom') end",
        "[ScriptExtention] load script error: " },
    { "ErrorInEveryOnEvent",
        "event = { on_event = function(name) t.report('got', name) error('handler boom') end }",
        "[ScriptExtention][onEvent]event error: " },
    { "RaisingIndex",
        "event = setmetatable({}, { __index = function() error('index boom') end })",
        "index boom" },
    { "NonStringError", "event = { on_event = function() error({}) end }",
        "[ScriptExtention][onEvent]event error: (error object is a table value)" },
    { "RaisingCollector", R"(
        function activate()
            for i = 1, 20000 do
                setmetatable({}, { __gc = function() error('gc boom') end })
            end
        end
        event = { on_event = function() for i = 1, 20000 do local x = { i } end end })",
        "gc boom" },
    { "DebugRemoved", R"(
        debug = nil
        event = { on_event = function(name)
            if name == 'ping' then
                t.report('ran', t.run(t.ref(function() error('handler boom') end)))
            end
        end })",
        "[lua][error] " },
    { "ReferenceTableDeleted", R"(
        local registry = debug.getregistry()
        event = { on_event = function(name)
            if name == 'ping' then
                local id = t.ref(function() return 5 end)
                registry.toluafix_refid_function_mapping = nil
                t.report('ran', t.run(id))
                t.report('ran again', t.run(t.ref(function() return 6 end)))
            end
        end })",
        "[lua][error] the function reference table is missing" },
    { "EndlessRecursion",
        "event = { on_event = function(name, value) if value == '1' then "
        "local function f() return 1 + f() end f() end end }",
        "stack overflow" },
    { "YieldInOnEvent", "event = { on_event = function() coroutine.yield() end }",
        "attempt to yield from outside a coroutine" },
    { "EndlessLoopInActivate",
        kFirstTime + "function activate() if first_time() then t.report('looping', 1) "
                     "while true do end end end",
        "[ScriptExtention] load script error: the extension thread is stopping", true },
    { "EndlessLoopInOnEvent",
        kFirstTime + "event = { on_event = function(name) if name == 'ping' and first_time() "
                     "then t.report('looping', 1) while true do end end end }",
        "[ScriptExtention][onEvent]event error: the extension thread is stopping", true },
    { "EndlessPcallLoop",
        kFirstTime + "event = { on_event = function(name) if name == 'ping' and first_time() "
                     "then t.report('looping', 1) "
                     "while true do pcall(function() while true do end end) end end end }",
        "[ScriptExtention][onEvent]event error: the extension thread is stopping", true },
    { "EndlessLoopAfterClearingTheHook",
        kFirstTime + "function activate() if first_time() then pcall(debug.sethook) "
                     "t.report('looping', 1) while true do end end end",
        "[ScriptExtention] load script error: the extension thread is stopping", true },
    { "EndlessLoopUnderItsOwnHook",
        kFirstTime + "event = { on_event = function(name) if name == 'ping' and first_time() then "
                     "pcall(debug.sethook, function() end, '', 1000000) "
                     "t.report('looping', 1) while true do end end end }",
        "[ScriptExtention][onEvent]event error: the extension thread is stopping", true },
    { "TableGrownPastTheCap", R"(
        event = { on_event = function(name)
            if name == 'ping' then
                local grown = {}
                for i = 1, math.maxinteger do grown[i] = i end
            end
        end })",
        "not enough memory", false, 64 << 20 },
    { "HugeString",
        "event = { on_event = function(name) if name == 'ping' then "
        "local s = string.rep('x', 1 << 30) end end }",
        "not enough memory", false, 64 << 20 },
};

class HostileScript : public ScriptFixture, public ::testing::WithParamInterface<Hostile>
{
protected:
    // Sends a ping and waits until the witness of the current run has it.
    bool PingWitness(const QString &value)
    {
        system_->dispatchEvent("ping", value);
        const QString echoed = "ping(1) string:" + value;
        return WaitUntil([&] {
            return ScriptRecorder::Get().values("event", IdOf("witness")).contains(echoed);
        });
    }

    void ExpectTheUiRuns()
    {
        bool fired = false;
        // The timer fires only while the main thread's event loop runs, so this shows a script
        // holding the extension thread does not hold the UI.
        QTimer::singleShot(1, [&fired] { fired = true; });
        EXPECT_TRUE(WaitUntil([&] { return fired; }));
    }
};

TEST_P(HostileScript, IsLoggedAndTheOtherExtensionsGoOn)
{
    const Hostile &row = GetParam();
    const QString base = Base("base");
    WriteExtension(base, "hostile", row.source);
    CopyFixture("echo", base, "witness");
    Start({ base }, row.memoryLimit);

    // For rows that return, the first ping shows the witness works, and the second shows it still
    // works after the failure was logged.
    if (!row.holdsThread) {
        ASSERT_TRUE(PingWitness("1"));
        ASSERT_TRUE(log_->waitFor(row.line, 60000)) << log_->lines().join('\n').toStdString();
        ASSERT_TRUE(PingWitness("2"));
        return;
    }
    // For activate rows the loop started while loading and the ping is just queued behind it. The
    // "looping" report shows the thread is stuck.
    system_->dispatchEvent("ping", "1");
    ASSERT_TRUE(WaitForReports("looping", 1));
    ExpectTheUiRuns();
    system_->reload();
    // The state changes within reload() itself, while the script is still looping.
    EXPECT_EQ(system_->state(), ScriptSystem::StopRequested);
    ExpectTheUiRuns();
    ASSERT_TRUE(WaitForReload());
    EXPECT_TRUE(log_->contains(row.line)) << log_->lines().join('\n').toStdString();
    EXPECT_EQ(log_->count("interrupting it"), 1);
    // The ran-once marker from the first run makes first_time false, so the run after the reload
    // answers.
    ASSERT_TRUE(PingWitness("2"));
    system_->shutdown();
    EXPECT_EQ(system_->state(), ScriptSystem::Stopped);
    // There are two normal exits: the interrupted thread and the thread started by the reload.
    EXPECT_EQ(log_->count("[ScriptSystem]script thread exit normal"), 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileScript, ::testing::ValuesIn(kRows),
    [](const ::testing::TestParamInfo<Hostile> &info) { return std::string(info.param.name); });

using HostileDetail = ScriptFixture;

// A handler that fails on every event is reported once per event; its lines
// do not come back as "lua.log" events, each failing again, without end.
TEST_F(HostileDetail, AFailingHandlerRaisesNoStormOfLogEvents)
{
    const QString base = Base("base");
    // Row 2 fails on every event.
    WriteExtension(base, "hostile", kRows[2].source);
    CopyFixture("echo", base, "witness");
    Start({ base });
    for (int i = 0; i < 5; ++i)
        system_->dispatchEvent("ping", QString::number(i));
    ASSERT_TRUE(WaitForReports("event", 5, IdOf("witness")));
    QCoreApplication::processEvents();
    // The fence is dispatched after the pending events were processed. The witness's report of it
    // is where counting stops.
    system_->dispatchEvent("fence", "");
    ASSERT_TRUE(WaitUntil([&] {
        return ScriptRecorder::Get().values("event", IdOf("witness")).contains("fence(1) string:");
    }));

    // Every event the handler saw, pings or not, fails once, so the error lines match "got". Only
    // five are pings, and the witness's "log" reports carry no failure line, so the failures were
    // not delivered back as events.
    const int received = ScriptRecorder::Get().values("got").size();
    EXPECT_EQ(ScriptRecorder::Get().values("got").filter("ping").size(), 5);
    EXPECT_EQ(log_->count("[ScriptExtention][onEvent]event error:"), received);
    EXPECT_TRUE(ScriptRecorder::Get().values("log").filter("[ScriptExtention]").isEmpty());
}

TEST_F(HostileDetail, HandlerFailuresAreTracedEvenWithoutTheDebugLibrary)
{
    const QString base = Base("base");
    // Row 6 removes the debug table before the handler runs.
    WriteExtension(base, "hostile", kRows[6].source);
    Start({ base });
    system_->dispatchEvent("ping", "");
    ASSERT_TRUE(WaitForReports("ran", 1));
    EXPECT_EQ(ScriptRecorder::Get().values("ran"), QStringList { "0" });
    // The message shows up twice, once in the error line and once at the head of the single
    // traceback, which is built without the debug table.
    EXPECT_EQ(log_->count("handler boom"), 2);
    EXPECT_EQ(log_->lines().filter("stack traceback:").size(), 1);
}

TEST_F(HostileDetail, ARemovedReferenceTableFindsNothingAndIsMadeAgain)
{
    const QString base = Base("base");
    // Row 7 deletes the reference table from the registry between storing a function and running
    // it.
    WriteExtension(base, "hostile", kRows[7].source);
    Start({ base });
    system_->dispatchEvent("ping", "");
    ASSERT_TRUE(WaitForReports("ran again", 1));
    EXPECT_EQ(ScriptRecorder::Get().values("ran"), QStringList { "0" });
    // The id stored before the deletion finds nothing and gives 0. The next t.ref makes the table
    // again, and its function returns 6.
    EXPECT_EQ(ScriptRecorder::Get().values("ran again"), QStringList { "6" });
}

} // namespace
} // namespace silk::test
