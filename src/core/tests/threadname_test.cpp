/*
 * Checks two things about thread naming. TruncateUtf8 cuts a UTF-8 byte string to a byte limit
 * without splitting a character. SetCurrentThreadName records the full name in the registry read
 * by GetThreadName. On the main thread it leaves /proc/self/comm alone. On any other thread the
 * kernel gets the first 15 bytes, and ForgetCurrentThreadName drops the registry entry before the
 * thread exits.
 */
#include <gtest/gtest.h>

#include "procfile.h"
#include "threadlist.h"
#include "threadname.h"

#include <thread>
#include <unistd.h>

using pennaro::test::KernelThreadName;
using pennaro::test::ReadProcFile;

// A cut may only fall on a character boundary. With a limit of 3, the last two bytes of "ab" plus
// the following character form one character, so only "ab" fits.
TEST(ThreadName, TruncateUtf8NeverCutsACharacter)
{
    struct Case
    {
        const char *utf8;
        int max;
        const char *expected;
    } cases[] = {
        { "short", 15, "short" },
        { "exactly15bytes!", 15, "exactly15bytes!" },
        { "Chrome_ProcessLauncherThread", 15, "Chrome_ProcessL" },
        // Four 3-byte characters: 11 bytes hold three of them.
        { "\xe6\x89\xa9\xe5\xb1\x95\xe7\xba\xbf\xe7\xa8\x8b", 11,
            "\xe6\x89\xa9\xe5\xb1\x95\xe7\xba\xbf" },
        { "ab\xc3\xa9", 3, "ab" },
        { "", 15, "" },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(silk::TruncateUtf8(QByteArray(c.utf8), c.max), QByteArray(c.expected))
            << c.utf8 << " / " << c.max;
    }
}

TEST(ThreadName, MainThreadIsRecordedButTheProcessKeepsItsName)
{
    const QByteArray before = ReadProcFile(QStringLiteral("/proc/self/comm"));
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(SetCurrentThreadName(QStringLiteral("MainThread")));
    EXPECT_EQ(ReadProcFile(QStringLiteral("/proc/self/comm")), before);
    // The main thread's kernel thread id equals the process id, so the registry can be looked up
    // by getpid().
    EXPECT_EQ(CurrentThreadId(), static_cast<qint64>(getpid()));
    EXPECT_EQ(silk::GetThreadName(getpid()), QStringLiteral("MainThread"));
}

TEST(ThreadName, OtherThreadsAreRenamedAndForgotten)
{
    qint64 tid = 0;
    QByteArray kernel_name;
    QString while_alive;
    std::thread thread([&] {
        tid = CurrentThreadId();
        SetCurrentThreadName(QStringLiteral("ExtensionThread-with-a-long-name"));
        // Read while the thread is still alive, because its /proc task entry goes away once it
        // exits.
        kernel_name = KernelThreadName(tid);
        while_alive = silk::GetThreadName(tid);
        silk::ForgetCurrentThreadName();
    });
    thread.join();
    EXPECT_EQ(kernel_name, QByteArray("ExtensionThread"));
    EXPECT_EQ(while_alive, QStringLiteral("ExtensionThread-with-a-long-name"));
    EXPECT_TRUE(silk::GetThreadName(tid).isEmpty());
}
