// The sync client's connection switch and its finish step: state changes
// and their log lines without a connection, and the finish step's order with
// the frames it sends.
#include <QStringList>

#include <gtest/gtest.h>

#include "capturedframes.h"
#include "core/processhooks.h"
#include "logcapture.h"
#include "note/mainnet.h"

using silk::MainNet;

// Disconnect while already disconnected, and StartNet while already connecting, only log and leave
// the state unchanged. Disconnect from connecting returns to disconnected.
TEST(MainNet, StartAndDisconnectOnlyFromTheMatchingState)
{
    pennaro::test::LogCapture log;
    MainNet net;
    EXPECT_EQ(net.GetState(), MainNet::State::kDisconnected);
    net.Disconnect();
    EXPECT_TRUE(log.contains("[MainNet] StartNet already not connect"));
    net.StartNet();
    EXPECT_EQ(net.GetState(), MainNet::State::kConnecting);
    net.StartNet();
    EXPECT_TRUE(log.contains("[MainNet] StartNet already connecting"));
    net.Disconnect();
    EXPECT_EQ(net.GetState(), MainNet::State::kDisconnected);
}

// "seed:0" means the seed step runs before any frame has been captured, and "ready" runs after it.
// An account session then has exactly one frame, the profile request, while a guest session has
// none.
TEST(MainNet, SyncOverRunsTheSeedStepThenAsksForTheProfileThenTheUserReadyStep)
{
    for (const bool guest : { false, true }) {
        SCOPED_TRACE(guest ? "guest" : "account");
        pennaro::SetGuestSession(guest);
        pennaro::test::CapturedFrames frames;
        QStringList steps;
        MainNet net;
        net.SetSyncOverSteps(
            [&] { steps << "seed:" + QString::number(frames.size()); }, [&] { steps << "ready"; });
        net.OnSyncOver();
        frames.Flush();
        // The flag is reset before the checks, so the next iteration and later tests start as an
        // account session.
        pennaro::SetGuestSession(false);
        EXPECT_EQ(steps, (QStringList { "seed:0", "ready" }));
        EXPECT_EQ(frames.size(), guest ? 0u : 1u);
    }
}

// With no steps installed, OnSyncOver still sends the single profile request.
TEST(MainNet, SyncOverWithoutStepsOnlyAsksForTheProfile)
{
    pennaro::test::CapturedFrames frames;
    MainNet net;
    net.OnSyncOver();
    frames.Flush();
    EXPECT_EQ(frames.size(), 1u);
}
