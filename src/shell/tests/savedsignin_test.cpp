// The saved sign-in where no secret service runs (as on a build machine):
// the phone is kept, the password is not kept anywhere, and reading it back
// neither blocks nor fails.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "bridge.h"
#include "logcapture.h"
#include "savedsignin.h"
#include "settingstore.h"
#include "testhome.h"

namespace {

const QByteArray kPassword = "pw-S3cret!9";

// Every file below the test's home (the settings store, any fallback file)
// that holds the bytes.
QStringList FilesHolding(const QByteArray &bytes)
{
    QStringList found;
    QDirIterator it(pennaro::test::TestHomePath(), QDir::Files | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(bytes))
            found << file.fileName();
    }
    return found;
}

class SavedSignInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // No session bus, hence no secret service, whatever the machine runs.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
            QFile::encodeName("unix:path=" + pennaro::test::TestHomePath() + "/no-bus"));
        settings->open();
    }

    SettingStore store;
    SettingStore *settings = &store;
    Bridge bridge { SettingsOnly() };

    BridgeActions SettingsOnly()
    {
        BridgeActions actions;
        actions.settingStore = [this] { return settings; };
        return actions;
    }
};

TEST_F(SavedSignInTest, WithoutSecretServiceThePasswordIsNeitherKeptNorWritten)
{
    // A value kept in the clear by an earlier build is removed (leveldb may
    // keep its bytes until it compacts the file).
    settings->put("user_password", "13800138000\nold-secret");
    pennaro::test::LogCapture log;
    QSignalSpy stored(bridge.savedSignIn(), &SavedSignIn::passwordStored);

    bridge.setUserPassword("13800138000", QString::fromLatin1(kPassword));
    ASSERT_TRUE(stored.wait(30000));
    EXPECT_FALSE(stored.takeFirst().at(0).toBool());
    EXPECT_TRUE(log.contains("[Bridge] no secret service: the password is not kept"));

    EXPECT_EQ(settings->get("phone"), "13800138000");
    EXPECT_EQ(settings->get("user_password"), "");
    EXPECT_EQ(bridge.getUserPassword(), "13800138000\n");
    EXPECT_EQ(FilesHolding(kPassword), QStringList());
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(QString::fromLatin1(kPassword))) << line.toStdString();
}

TEST_F(SavedSignInTest, EmptyTextsClearTheSavedSignIn)
{
    QSignalSpy stored(bridge.savedSignIn(), &SavedSignIn::passwordStored);
    bridge.setUserPassword("13800138000", QString::fromLatin1(kPassword));
    ASSERT_TRUE(stored.wait(30000));

    bridge.setUserPassword(QString(), QString());
    ASSERT_TRUE(stored.wait(30000));
    EXPECT_EQ(settings->get("phone"), "");
    EXPECT_EQ(bridge.getUserPassword(), "");
}

TEST_F(SavedSignInTest, ReadingNeverRunsOtherEventsUnderTheCaller)
{
    // A screen reads the saved sign-in from JavaScript: events run under
    // that call (a deferred deletion of the screens' engine among them)
    // would pull the engine away beneath it.
    settings->put("phone", "13800138000");
    bool other_ran = false;
    QMetaObject::invokeMethod(
        &bridge, [&other_ran] { other_ran = true; }, Qt::QueuedConnection);
    QSignalSpy loaded(&bridge, &Bridge::userPasswordLoaded);

    bridge.loadUserPassword();
    EXPECT_EQ(bridge.getUserPassword(), "13800138000\n");
    EXPECT_FALSE(other_ran);
    EXPECT_EQ(loaded.count(), 0);

    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(other_ran);
    EXPECT_EQ(bridge.getUserPassword(), "13800138000\n");
    // Known now: a second request is answered without asking again, still
    // never under the caller.
    bridge.loadUserPassword();
    EXPECT_EQ(loaded.count(), 1);
    ASSERT_TRUE(loaded.wait(30000));
}

} // namespace
