// The settings object with the shell's real launch-at-login entry, as the
// application manager wires them.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "launchatlogin.h"
#include "store/tests/optiontestfixture.h"

namespace pennaro {
namespace {

TEST_F(OptionTest, AutoStartThroughTheRealEntry)
{
    LoadWith("{}");
    ScriptEventCapture capture;
    const QStringList &events = capture.events;
    option.setHooks({ SetLaunchAtLoginStatus, GetLaunchAtLoginStatus, {}, {}, {}, {} });
    const QString entry = LaunchAtLoginEntryPath();
    const QString autostart = QFileInfo(entry).absolutePath();

    // A file where the autostart directory belongs: the entry cannot be made.
    QDir(autostart).removeRecursively();
    QFile blocker(autostart);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    option.setIsAutoStart(true);
    EXPECT_EQ(option.page()->GetContent(), QString("{}"));
    EXPECT_FALSE(option.isAutoStart());
    EXPECT_EQ(events, QStringList { "message.error=option.setAutoStart" });

    ASSERT_TRUE(QFile::remove(autostart));
    option.setIsAutoStart(true);
    EXPECT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(option.isAutoStart());
    option.setIsAutoStart(false);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_EQ(option.getKey("storage.autoStart"), QString("false"));
    EXPECT_EQ(events.size(), 1);
}

} // namespace
} // namespace pennaro
