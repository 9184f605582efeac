/*
 * Drives silk::LogicFrame directly through Tick, AddObserver and RemoveObserver. Probe observers
 * append their tag to a shared vector, so the order of calls in one tick can be compared as a
 * list. The cases cover an observer added twice, removal and addition during a tick, and the
 * slow-tick warning measured with an injected clock. The last case covers the real timer that
 * Start creates.
 */
#include <gtest/gtest.h>

#include "logcapture.h"
#include "logicframe.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

namespace {

// An observer that records its calls and may act during one.
class Probe : public silk::LogicFrameObserver
{
public:
    // calls is not owned and must outlive the probe.
    explicit Probe(std::vector<int> *calls, int tag)
        : calls_(calls)
        , tag_(tag)
    {
    }
    // Records the time and the tag before running action, so an action's own call is already
    // counted when it acts.
    void OnLogicFrame(qint64 now) override
    {
        last_now = now;
        calls_->push_back(tag_);
        if (action)
            action();
    }
    std::function<void()> action;
    qint64 last_now = 0;

private:
    std::vector<int> *calls_;
    int tag_;
};

} // namespace

// Adding the same observer twice gives it two calls per tick, in the order of adding. One
// RemoveObserver call takes away both.
TEST(LogicFrame, ObserverAddedTwiceIsCalledTwiceAndRemovedEverywhere)
{
    silk::LogicFrame frame;
    std::vector<int> calls;
    Probe a(&calls, 1), b(&calls, 2);
    frame.AddObserver(&a);
    frame.AddObserver(&b);
    frame.AddObserver(&a);
    frame.Tick(1000);
    EXPECT_EQ(calls, (std::vector<int> { 1, 2, 1 }));
    EXPECT_EQ(a.last_now, 1000);
    calls.clear();
    frame.RemoveObserver(&a);
    frame.Tick(1016);
    frame.Tick(1032);
    EXPECT_EQ(calls, (std::vector<int> { 2, 2 }));
}

// Inside its own call, a removes itself and b and then destroys b. The tick must skip b and still
// reach c, and a later tick calls only c.
TEST(LogicFrame, ObserversMayRemoveThemselvesOrOthersDuringATick)
{
    silk::LogicFrame frame;
    std::vector<int> calls;
    auto a = std::make_unique<Probe>(&calls, 1);
    auto b = std::make_unique<Probe>(&calls, 2);
    auto c = std::make_unique<Probe>(&calls, 3);
    // a leaves and takes b with it; both are destroyed before c runs.
    a->action = [&] {
        frame.RemoveObserver(a.get());
        frame.RemoveObserver(b.get());
        b.reset();
    };
    frame.AddObserver(a.get());
    frame.AddObserver(b.get());
    frame.AddObserver(c.get());
    frame.Tick(1);
    EXPECT_EQ(calls, (std::vector<int> { 1, 3 }));
    a.reset();
    calls.clear();
    frame.Tick(2);
    EXPECT_EQ(calls, std::vector<int> { 3 });
}

// late is added from inside a tick and must not run in that tick. a clears its action so late is
// added only once.
TEST(LogicFrame, ObserverAddedDuringATickStartsOnTheNext)
{
    silk::LogicFrame frame;
    std::vector<int> calls;
    Probe a(&calls, 1), late(&calls, 2);
    a.action = [&] {
        frame.AddObserver(&late);
        a.action = nullptr;
    };
    frame.AddObserver(&a);
    frame.Tick(1);
    EXPECT_EQ(calls, std::vector<int> { 1 });
    frame.Tick(2);
    EXPECT_EQ(calls, (std::vector<int> { 1, 1, 2 }));
}

// The observer moves the clock forward by spent. A warning is expected from 11 ms on, ending with
// the spent time; for example, 40 gives "... logic update! 40". 10 ms or less gives no warning.
TEST(LogicFrame, SlowTickWarningFromElevenMilliseconds)
{
    struct Case
    {
        qint64 spent;
        bool warns;
    } cases[] = { { 0, false }, { 10, false }, { 11, true }, { 40, true } };
    for (const Case &c : cases) {
        pennaro::test::LogCapture log;
        silk::LogicFrame frame;
        qint64 clock = 5000;
        // The clock replaces the time source used to measure the tick, while Tick receives 5000 as
        // the frame time.
        frame.SetClockForTesting([&clock] { return clock; });
        std::vector<int> calls;
        Probe slow(&calls, 1);
        slow.action = [&] { clock += c.spent; };
        frame.AddObserver(&slow);
        frame.Tick(5000);
        const QString expected
            = QStringLiteral("[LogicFrame] take too long to process logic update! %1").arg(c.spent);
        EXPECT_EQ(log.count("take too long"), c.warns ? 1 : 0) << c.spent;
        if (c.warns) {
            EXPECT_TRUE(log.contains(expected)) << log.lines().join('\n').toStdString();
        }
    }
}

// Checks the default interval of 16 and a lastTick of 0 before the first tick. The time passed to
// observers must equal lastTick, and a second Start must keep a single QTimer child.
TEST(LogicFrame, StartTicksEverySixteenMillisecondsWithTheTickTime)
{
    silk::LogicFrame frame;
    std::vector<int> calls;
    Probe probe(&calls, 1);
    frame.AddObserver(&probe);
    EXPECT_EQ(frame.interval(), 16);
    EXPECT_EQ(frame.lastTick(), 0);
    frame.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() >= 3; }, 5000));
    EXPECT_GT(frame.lastTick(), 0);
    EXPECT_EQ(probe.last_now, frame.lastTick());
    const QTimer *timer = frame.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 16);
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    frame.Start();
    EXPECT_EQ(frame.findChildren<QTimer *>().size(), 1);
}
