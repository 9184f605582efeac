// SIGTERM and SIGHUP become a quit request on the main thread; the first of
// each kind is caught, a second one would end the process the default way.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

#include "quitsignals.h"

namespace Core {
namespace {

// The signal numbers requested within `ms`, after the events have run.
std::vector<int> RequestsWithin(QuitSignals &watcher, int ms, size_t expected)
{
    std::vector<int> got;
    QObject::connect(&watcher, &QuitSignals::quitRequested, [&got](int n) { got.push_back(n); });
    QElapsedTimer clock;
    clock.start();
    while (got.size() < expected && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return got;
}

bool IsDefault(int signal_number)
{
    struct sigaction now = {};
    ::sigaction(signal_number, nullptr, &now);
    return now.sa_handler == SIG_DFL;
}

TEST(QuitSignals, TermAndHangUpBecomeQuitRequestsOnceEach)
{
    QuitSignals watcher;
    ASSERT_TRUE(watcher.isActive());
    EXPECT_FALSE(IsDefault(SIGTERM));
    EXPECT_FALSE(IsDefault(SIGHUP));
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    EXPECT_EQ(RequestsWithin(watcher, 5000, 2), (std::vector<int> { SIGTERM, SIGHUP }));
    // A second one while the quit runs is not held back.
    EXPECT_TRUE(IsDefault(SIGTERM));
    EXPECT_TRUE(IsDefault(SIGHUP));
}

TEST(QuitSignals, GoneItLeavesTheDefaultsAndASecondOneCanBeMade)
{
    {
        QuitSignals first;
        ASSERT_TRUE(first.isActive());
        QuitSignals second;
        EXPECT_FALSE(second.isActive());
    }
    EXPECT_TRUE(IsDefault(SIGTERM));
    EXPECT_TRUE(IsDefault(SIGHUP));
    QuitSignals again;
    EXPECT_TRUE(again.isActive());
    ::raise(SIGTERM);
    EXPECT_EQ(RequestsWithin(again, 5000, 1), std::vector<int> { SIGTERM });
}

} // namespace
} // namespace Core
