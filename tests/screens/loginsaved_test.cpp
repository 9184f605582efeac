// The login view with a secret service of its own (label "secrets"): the
// saved phone and password fill the form, the sign-in at start sends them
// unasked, an emptied password is asked for, and a sign-in keeps the
// password in the secret service and in no file of ours.
#include <QSignalSpy>

#include "loginviewfixture.h"
#include "logfile.h"
#include "savedsignin.h"
#include "settingstore.h"

namespace pennaro::test {
namespace {

const QString kPhone = "13800138000";
// What a query string or a careless split would change.
const QString kPassword = "p&w#1%2+3=4 五六";
const QByteArray kToken = R"({"code":0,"msg":{"token":"token-saved"}})";

class LoginSavedTest : public LoginViewFixture
{
protected:
    // Keeps the pair as the program does after a sign-in; whether the
    // secret service now holds a password.
    bool keep(const QString &phone, const QString &password)
    {
        QSignalSpy stored(&saved, &SavedSignIn::passwordStored);
        saved.save(phone, password);
        return stored.wait(30000) && stored.takeFirst().at(0).toBool();
    }

    // What the next start reads from the secret service.
    static QString readBack()
    {
        SavedSignIn fresh(Store);
        QSignalSpy loaded(&fresh, &SavedSignIn::loaded);
        fresh.fetch();
        return loaded.wait(30000) ? fresh.load() : QStringLiteral("<no answer>");
    }

    bool reachesMainView()
    {
        return QTest::qWaitFor([this] { return item("main_window_view") != nullptr; }, 30000);
    }

    static SettingStore *Store() { return AppManager::GetInstance()->GetSettingStore(); }

    SavedSignIn saved { Store };
};

TEST_F(LoginSavedTest, TheSavedPairFillsTheFormAndTheGuestButtonSendsNothing)
{
    ASSERT_TRUE(keep(kPhone, kPassword));
    ASSERT_TRUE(start());
    ASSERT_TRUE(QTest::qWaitFor([this] { return textOf("login_phone_input") == kPhone; }, 10000));
    EXPECT_EQ(textOf("login_password_input"), kPassword);
    // Filled, not sent: nobody asked.
    QTest::qWait(300);
    EXPECT_TRUE(server.requests.isEmpty());
    main->screenshot("login_form_saved");

    ASSERT_TRUE(main->click("login_guest_button"));
    ASSERT_TRUE(reachesMainView());
    EXPECT_TRUE(AppManager::GetInstance()->IsGuest());
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(LoginSavedTest, WithSignInAtStartTheSavedPairSignsInUnasked)
{
    FakeSyncServer sync;
    ASSERT_TRUE(connectSync(sync)) << sync.error().toStdString();
    ASSERT_TRUE(keep(kPhone, kPassword));
    Settings()->setIsLaunchMinimal(true);
    server.respond("/user/login", Json(kToken));
    ASSERT_TRUE(start());
    ASSERT_TRUE(reachesMainView());
    EXPECT_FALSE(AppManager::GetInstance()->IsGuest());

    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray line = server.requestLines.value(0);
    EXPECT_TRUE(line.startsWith("GET /user/login?")) << line.toStdString();
    EXPECT_EQ(QtDecoded(line, "phone"), kPhone);
    EXPECT_EQ(QtDecoded(line, "password"), kPassword);
}

TEST_F(LoginSavedTest, AnEmptiedPasswordIsAskedForAtStart)
{
    ASSERT_TRUE(keep(kPhone, kPassword));
    // An empty password removes the kept one.
    ASSERT_FALSE(keep(kPhone, QString()));
    EXPECT_EQ(readBack(), kPhone + "\n");
    Settings()->setIsLaunchMinimal(true);
    ASSERT_TRUE(start());
    ASSERT_TRUE(QTest::qWaitFor([this] { return textOf("login_phone_input") == kPhone; }, 10000));
    EXPECT_EQ(textOf("login_password_input"), "");
    EXPECT_TRUE(QTest::qWaitFor([this] { return textOf("login_tip") == "请输入密码"; }, 10000));
    EXPECT_TRUE(item("login_password_input")->hasActiveFocus());
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(LoginSavedTest, ASignInKeepsThePasswordInTheSecretServiceOnly)
{
    FakeSyncServer sync;
    ASSERT_TRUE(connectSync(sync)) << sync.error().toStdString();
    ASSERT_TRUE(start());
    server.respond("/user/login", Json(kToken));
    fill("login_phone", kPhone);
    fill("login_password", kPassword);
    ASSERT_TRUE(main->click("login_button"));
    ASSERT_TRUE(reachesMainView());

    // The secret service answers the write later.
    EXPECT_TRUE(QTest::qWaitFor([] { return readBack() == kPhone + "\n" + kPassword; }, 10000));
    int settings_files = 0;
    EXPECT_EQ(homeFilesHolding(kPassword.toUtf8(), &settings_files), QStringList());
    EXPECT_GT(settings_files, 0);
    EXPECT_FALSE(LogFileBytes().contains(kPassword.toUtf8()));
}

} // namespace
} // namespace pennaro::test
