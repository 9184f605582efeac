/*
 * Checks that an abnormal exit request reaches the installed handler or is only logged without
 * one, and that the guest-session flag set on one thread is read on another.
 */
#include <gtest/gtest.h>

#include "logcapture.h"
#include "processhooks.h"

#include <thread>

namespace {

TEST(ProcessHooks, AbnormalExitGoesToTheHandlerWithItsReason)
{
    QStringList reasons;
    pennaro::SetAbnormalExitHandler([&](const QString &reason) { reasons << reason; });
    pennaro::RequestAbnormalExit("leveldb open failed:/tmp/x");
    // Clears the handler so that later cases, which expect none, only log.
    pennaro::SetAbnormalExitHandler({});
    EXPECT_EQ(reasons, QStringList { "leveldb open failed:/tmp/x" });
}

TEST(ProcessHooks, AbnormalExitWithoutAHandlerIsOnlyLogged)
{
    pennaro::test::LogCapture capture;
    pennaro::RequestAbnormalExit("error init language:missing.txt");
    EXPECT_TRUE(capture.contains(
        "[Process] abnormal exit requested, no handler: error init language:missing.txt"));
}

TEST(ProcessHooks, GuestFlagIsSeenOnOtherThreads)
{
    EXPECT_FALSE(pennaro::IsGuestSession());
    pennaro::SetGuestSession(true);
    bool seen = false;
    std::thread reader([&] { seen = pennaro::IsGuestSession(); });
    reader.join();
    // Resets the flag so that other cases see the default of false.
    pennaro::SetGuestSession(false);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(pennaro::IsGuestSession());
}

} // namespace
