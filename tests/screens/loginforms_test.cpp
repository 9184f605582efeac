// The login view's forms against a local account service that records the
// raw request lines: the checks made before a call, what arrives, how each
// answer and each failure ends, and a sign-in through the fake sync server
// to the main view.
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QUrlQuery>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "appmanager.h"
#include "appscreen.h"
#include "fakesyncserver.h"
#include "language.h"
#include "logfile.h"
#include "loopbackhttpserver.h"
#include "option.h"
#include "settingstore.h"
#include "tcpthreadtask.h"
#include "testhome.h"

namespace pennaro::test {
namespace {

// Shortcut to the options, which hold the account service's base address used by every form.
Option *Settings()
{
    return AppManager::GetInstance()->GetOption();
}

// A canned reply for the loopback server; the status defaults to success, so only the failure
// cases pass their own.
LoopbackHttpServer::Response Json(const QByteArray &body, const QByteArray &status = "200 OK")
{
    LoopbackHttpServer::Response response;
    response.status = status;
    response.body = body;
    return response;
}

// The query value as Python's parse_qs decodes it from the request line.
QString PythonDecoded(const QByteArray &request_line, const QString &key)
{
    // The second space-separated token of the request line is the target; parse_qs decodes its
    // query, and the first value for the key is written out as UTF-8. If python3 is missing or
    // does not finish within 10 s, the output is empty.
    QProcess python;
    python.start("/usr/bin/python3",
        { "-c",
            "import sys, urllib.parse as u\n"
            "target = sys.argv[1].split(' ')[1]\n"
            "q = u.parse_qs(target.split('?', 1)[1], keep_blank_values=True)\n"
            "sys.stdout.buffer.write(q[sys.argv[2]][0].encode('utf-8'))\n",
            QString::fromLatin1(request_line), key });
    python.waitForFinished(10000);
    return QString::fromUtf8(python.readAllStandardOutput());
}

QString QtDecoded(const QByteArray &request_line, const QString &key)
{
    // QUrlQuery keeps a '+' as it is, while parse_qs reads it as a space; a password with both
    // characters matching in both decoders means the request line percent-encodes each of them.
    const QByteArray target = request_line.split(' ').value(1);
    const QUrlQuery query(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

class LoginFormsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // No secret service answers here, whatever the machine runs.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName("unix:path=" + TestHomePath() + "/no-bus"));
        // Every account request of the forms then goes to the loopback server, which records each
        // request and its raw request line.
        Settings()->setAccountApiBase(server.url(""));
        // The texts compared are the Chinese ones, whatever the machine's locale.
        AppManager::GetInstance()->GetLanguage()->setLanguage("chinese");
    }

    // The root screen up to the login view, with short waits for tests.
    bool start()
    {
        // The full root screen, not a panel; ready once the login button is visible.
        main = app.load(QUrl("qrc:/qml/main.qml"));
        if (!main || !QTest::qWaitFor([this] { return item("login_button") && item("login_button")->isVisible(); }, 10000))
            return false;
        view = item("login_view");
        // Long enough for a loaded machine; the time-out cases shorten it.
        view->setProperty("request_timeout_ms", 20000);
        // Typed keys go to the window that has the keyboard.
        return QTest::qWaitForWindowActive(main->window(), 10000);
    }

    QQuickItem *item(const QString &name) const { return main->find(name); }
    QString textOf(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }

    // Types into a field of a form, replacing what it held.
    void fill(const QString &field, const QString &text)
    {
        // Cleared first so the typed keys replace the field's text instead of adding to it.
        item(field + "_input")->setProperty("text", QString());
        ASSERT_TRUE(main->type(field + "_input", text)) << field.toStdString();
    }

    // Clicks and waits for the form's tip to show a message; the message.
    QString clickForMessage(const QString &button, const QString &tip)
    {
        // The tip is cleared first so that a message equal to the previous one still counts as
        // new. The marker results name which step failed in the assertion's output.
        item(tip)->setProperty("text", QString());
        if (!main->click(button))
            return "<not clickable>";
        if (!QTest::qWaitFor([&] { return !textOf(tip).isEmpty(); }, 15000))
            return "<no message>";
        return textOf(tip);
    }

    // Slides the row to the creation form, or back; true once it is there.
    bool slideTo(bool creation)
    {
        if (!main->click("login_switch_button"))
            return false;
        // The row of forms shifts left by one form's width to show the creation form and goes back
        // to 0 for the login form. The switch button's label then names the other form.
        const qreal target = creation ? -item("login_form")->width() : 0;
        return QTest::qWaitFor([&] { return item("login_blocks")->x() == target; }, 10000)
            && textOf("login_switch_button") == (creation ? "登录" : "注册");
    }
    bool openCreationForm() { return slideTo(true); }

    bool openSmsForm()
    {
        // The code-login form is loaded on demand and counts as open once it has slid up to y 0.
        return main->click("login_sms_link")
            && QTest::qWaitFor([this] { return item("login_with_sms") && item("login_with_sms")->y() == 0; }, 10000);
    }

    AppScreen app;
    LoopbackHttpServer server;
    ScreenWindow *main = nullptr;
    QQuickItem *view = nullptr;
};

TEST_F(LoginFormsTest, ChecksBeforeACallAndARefusedInputSendsNothing)
{
    ASSERT_TRUE(start());
    // Register answers that the phone is taken, so every case that passes the checks ends in
    // `sent`; the code request answers success.
    server.respond("/user/register", Json(R"({"code":1003,"msg":{}})"));
    server.respond("/user/smscode", Json(R"({"code":0,"msg":{}})"));
    ASSERT_TRUE(openCreationForm());
    QTest::qWait(100);
    main->screenshot("login_create_account");

    const QString phone_refused = "手机号不正确";
    const QString code_refused = "验证码不正确";
    const QString password_refused = "密码必须6-30位，且只包含大小写和数字以及!@#$%^&*符号";
    const QString sent = "注册失败，手机号已经被注册";
    struct Case
    {
        QString phone, code, password, nickname, message;
    };
    // Phones of 10 and 12 digits or with a space are refused, as are codes of 5 or 7 digits, a
    // 5-character password and a password with a space. An empty nickname is refused, but a single
    // space passes.
    QList<Case> cases = {
        { "1380013800", "123456", "abc123", "nick", phone_refused },
        { "138001380000", "123456", "abc123", "nick", phone_refused },
        { "138 0013800", "123456", "abc123", "nick", phone_refused },
        { "13800138000", "12345", "abc123", "nick", code_refused },
        { "13800138000", "1234567", "abc123", "nick", code_refused },
        { "13800138000", "123456", "abc12", "nick", password_refused },
        { "13800138000", "123456", "abc 123", "nick", password_refused },
        { "13800138000", "123456", "abc123", "", "昵称不能为空" },
        { "13800138000", "123456", "abc123", " ", sent },
        { "13800138000", "123456", "aB3xyz", "nick", sent },
    };
    // Adds one case per allowed symbol, each a 6-character password that must pass the checks.
    for (const QChar symbol : QString("!@#$%^&*"))
        cases.append({ "13800138000", "123456", QString("abcde") + symbol, "nick", sent });
    for (const Case &c : cases) {
        fill("create_phone", c.phone);
        fill("create_code", c.code);
        fill("create_password", c.password);
        fill("create_nickname", c.nickname);
        const int before = server.requests.size();
        const QString shown = clickForMessage("create_button", "create_tip");
        const QString what = c.phone + "|" + c.code + "|" + c.password + "|" + c.nickname;
        EXPECT_EQ(shown, c.message) << what.toStdString();
        // Only a case that passes every check may reach the server, and then with exactly one
        // request.
        EXPECT_EQ(server.requests.size(), before + (c.message == sent ? 1 : 0)) << what.toStdString();
        // After each message the button must show its own label again, ready for the next attempt.
        EXPECT_EQ(textOf("create_button"), "创建");
    }
    main->screenshot("login_create_account_error");

    // The code button of the creation form and the code-login form's link
    // check the phone the same way.
    const int before = server.requests.size();
    // The creation form's code button, then the code-login form's link, refuse the same three
    // phones, and none of them reaches the server.
    for (const QString phone : { "1380013800", "138001380000", "138 0013800" }) {
        fill("create_phone", phone);
        EXPECT_EQ(clickForMessage("create_code_button", "create_tip"), phone_refused) << phone.toStdString();
    }
    ASSERT_TRUE(slideTo(false));
    ASSERT_TRUE(openSmsForm());
    for (const QString phone : { "1380013800", "138001380000", "138 0013800" }) {
        fill("sms_phone", phone);
        EXPECT_EQ(clickForMessage("sms_send_code", "sms_tip"), phone_refused) << phone.toStdString();
    }
    EXPECT_EQ(server.requests.size(), before);
}

TEST_F(LoginFormsTest, TheTypedPasswordArrivesExactlyAndReturnTwiceSendsOnce)
{
    ASSERT_TRUE(start());
    // Both fields start empty, and the hint that the account service is not set stays hidden while
    // a base is set.
    EXPECT_EQ(textOf("login_phone_input"), "");
    EXPECT_EQ(textOf("login_password_input"), "");
    EXPECT_FALSE(item("account_service_hint")->isVisible());
    server.respond("/user/login", Json(R"({"code":1,"msg":{}})"));
    // The held request stays unanswered, so the second Return arrives while the first sign-in is
    // still running; it must not send a second request.
    server.hold("/user/login");
    const QString password = "p&w#1%2+3=4 五六";
    fill("login_phone", "13800138000");
    fill("login_password", password);
    main->keyClick(Qt::Key_Return);
    main->keyClick(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.requests.size() == 1; }, 10000));
    // A further wait confirms that no late second request arrives.
    QTest::qWait(300);
    EXPECT_EQ(server.requests.size(), 1);
    server.release("/user/login");
    ASSERT_TRUE(QTest::qWaitFor([this] { return textOf("login_tip") == "登录验证失败，请检查账号或者密码"; }, 10000));
    QTest::qWait(150);
    main->screenshot("login_error_tip");

    // The password's '&', '#', '%', '+', '=', space and Chinese characters must all come back
    // exactly from both decoders, not just from Qt's.
    const QByteArray line = server.requestLines.value(0);
    EXPECT_TRUE(line.startsWith("GET /user/login?phone=13800138000&password=")) << line.toStdString();
    EXPECT_EQ(QtDecoded(line, "password"), password);
    EXPECT_EQ(PythonDecoded(line, "password"), password);
    EXPECT_EQ(PythonDecoded(line, "phone"), "13800138000");
}

TEST_F(LoginFormsTest, TheCodeLinkComesBackAtOnceOnTooManyRequestsAndCountsDownAfterASend)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(openSmsForm());
    QTest::qWait(100);
    main->screenshot("login_with_sms");
    fill("sms_phone", "13800138000");
    // A "too many requests" answer shows its message and gives the link back at once, with no
    // countdown.
    server.respond("/user/smscode", Json(R"({"code":1000,"msg":{}})"));
    EXPECT_EQ(clickForMessage("sms_send_code", "sms_tip"), "请求验证码太频繁，请稍后重试");
    EXPECT_EQ(textOf("sms_send_code"), "发送验证码");
    EXPECT_EQ(server.requestLines.value(0), "GET /user/smscode?phone=13800138000 HTTP/1.1");

    server.respond("/user/smscode", Json(R"({"code":0,"msg":{}})"));
    EXPECT_EQ(clickForMessage("sms_send_code", "sms_tip"), "发送成功");
    // 60 or 59, depending on whether a second passed before the check.
    EXPECT_TRUE(textOf("sms_send_code") == "60秒" || textOf("sms_send_code") == "59秒");
    // Counted down from the clock, however late the ticks come.
    EXPECT_TRUE(QTest::qWaitFor([this] { return textOf("sms_send_code") != "60秒"; }, 10000));
    const QString counting = textOf("sms_send_code");
    // The label must be within 45 to 59 seconds, whatever the tick timing.
    EXPECT_TRUE(counting.endsWith("秒") && counting.chopped(1).toInt() >= 45 && counting.chopped(1).toInt() <= 59)
        << counting.toStdString();
    // A click during the countdown sends nothing, so the count stays at the two requests made so
    // far.
    ASSERT_TRUE(main->click("sms_send_code"));
    QTest::qWait(200);
    EXPECT_EQ(server.requests.size(), 2);
    // The wait is one property; shortened, the link is back at the next tick.
    view->setProperty("sms_countdown_seconds", 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return textOf("sms_send_code") == "发送验证码"; }, 10000));

    // Back: the form slides out and is unloaded.
    ASSERT_TRUE(main->click("sms_back"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return item("login_with_sms") == nullptr; }, 10000));
}

TEST_F(LoginFormsTest, EachRegisterAnswerEndsInItsMessageAndAWorkingButton)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(openCreationForm());
    fill("create_phone", "13800138000");
    fill("create_code", "123456");
    fill("create_password", "abc123");
    fill("create_nickname", "nick");
    struct Case
    {
        QByteArray body;
        QString message;
    };
    // Codes 1001 and 1002 share a message; an unknown code shows its number, and a body that is
    // not a JSON object gives the plain failure message.
    for (const Case &c : { Case { R"({"code":1003,"msg":{}})", "注册失败，手机号已经被注册" },
             Case { R"({"code":1001,"msg":{}})", "注册失败，验证码错误" },
             Case { R"({"code":1002,"msg":{}})", "注册失败，验证码错误" },
             Case { R"({"code":7,"msg":{}})", "注册失败，错误号：7" },
             Case { "not json at all", "注册失败" },
             Case { "[0]", "注册失败" } }) {
        server.respond("/user/register", Json(c.body));
        EXPECT_EQ(clickForMessage("create_button", "create_tip"), c.message) << c.body.toStdString();
        EXPECT_EQ(textOf("create_button"), "创建");
    }
    // All six attempts send the same form, so the first line stands for all of them; the password
    // and code arrive unencoded in the query.
    const QByteArray line = server.requestLines.value(0);
    EXPECT_EQ(line, "GET /user/register?phone=13800138000&password=abc123&sms_code=123456 HTTP/1.1");
}

TEST_F(LoginFormsTest, FailuresEndInAMessageAndWorkingButtons)
{
    ASSERT_TRUE(start());
    // Shortened to one second so the held case ends in a time-out quickly.
    view->setProperty("request_timeout_ms", 1000);
    fill("login_phone", "13800138000");
    fill("login_password", "abc123");
    QTcpServer closed;
    // Listening and then closing leaves a local port where nothing listens, so a connection there
    // is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QString("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    struct Case
    {
        QString base;
        LoopbackHttpServer::Response response;
        bool held;
        QString message;
        int requests;
    };
    // Cases are a server error status, a refused connection, an answer held past the time-out, and
    // a plain HTTP base that is not on this machine, which is refused before any request. After
    // each one the view is idle again and the window stays on the login phase.
    for (const Case &c : { Case { server.url(""), Json("{}", "500 Internal Server Error"), false, "服务器错误，请稍后重试", 1 },
             Case { refused, Json(""), false, "网络错误，请检查网络连接", 0 },
             Case { server.url(""), Json(R"({"code":0,"msg":{"token":"t"}})"), true, "请求超时，请稍后重试", 1 },
             // Plain HTTP only to this machine; nothing is sent elsewhere.
             Case { "http://192.0.2.1:9", Json(""), false, "账号服务尚未设置", 0 } }) {
        Settings()->setAccountApiBase(c.base);
        server.respond("/user/login", c.response);
        if (c.held)
            server.hold("/user/login");
        server.requests.clear();
        EXPECT_EQ(clickForMessage("login_button", "login_tip"), c.message) << c.base.toStdString();
        EXPECT_EQ(server.requests.size(), c.requests) << c.base.toStdString();
        EXPECT_FALSE(view->property("in_progress").toBool());
        EXPECT_EQ(main->window()->property("phase").toString(), "login");
    }
    // An empty base shows the hint that the account service is not set.
    Settings()->setAccountApiBase("");
    EXPECT_TRUE(QTest::qWaitFor([this] { return item("account_service_hint")->isVisible(); }, 10000));

    // The code-login form's link and button, and the creation form's code
    // button, against a request that never answers.
    Settings()->setAccountApiBase(server.url(""));
    // Both paths are held so that each of the three requests below ends in the one-second
    // time-out, after which each button must show its label and, for the code button, be enabled.
    server.hold("/user/smscode");
    server.hold("/user/change_password");
    ASSERT_TRUE(openSmsForm());
    fill("sms_phone", "13800138000");
    EXPECT_EQ(clickForMessage("sms_send_code", "sms_tip"), "请求超时，请稍后重试");
    EXPECT_EQ(textOf("sms_send_code"), "发送验证码");
    fill("sms_code", "123456");
    fill("sms_password", "abc123");
    EXPECT_EQ(clickForMessage("sms_login_button", "sms_tip"), "请求超时，请稍后重试");
    EXPECT_EQ(textOf("sms_login_button"), "验证码登录");
    ASSERT_TRUE(main->click("sms_back"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return item("login_with_sms") == nullptr; }, 10000));
    ASSERT_TRUE(openCreationForm());
    fill("create_phone", "13800138000");
    EXPECT_EQ(clickForMessage("create_code_button", "create_tip"), "请求超时，请稍后重试");
    EXPECT_TRUE(item("create_code_button")->property("enabled").toBool());
    EXPECT_EQ(textOf("create_code_button"), "验证码");
}

TEST_F(LoginFormsTest, ASavedPhoneFillsTheFormAndSignInAtStartAsksForThePassword)
{
    // A saved phone and a launch setting meant to sign in at start; with no saved password, the
    // view fills the phone, asks for the password with focus on its field, and sends nothing.
    AppManager::GetInstance()->GetSettingStore()->put("phone", "13800138000");
    Settings()->setIsLaunchMinimal(true);
    ASSERT_TRUE(start());
    // Read once the view shows.
    EXPECT_TRUE(QTest::qWaitFor([this] { return textOf("login_phone_input") == "13800138000"; }, 10000));
    EXPECT_EQ(textOf("login_password_input"), "");
    EXPECT_TRUE(QTest::qWaitFor([this] { return textOf("login_tip") == "请输入密码"; }, 10000));
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_TRUE(item("login_password_input")->hasActiveFocus());
}

TEST_F(LoginFormsTest, ATokenSignsInThroughTheSyncServerToTheMainView)
{
    FakeSyncServer sync;
    // The sync server must be running and connected before the login screen loads, so that a
    // successful sign-in can go on to the main view.
    ASSERT_TRUE(sync.Start()) << sync.error().toStdString();
    // The program starts its sync thread after the first screen; here it
    // is pointed at the fake server.
    ConnectTcpThreadTo(sync.port());
    ASSERT_TRUE(sync.WaitClient());
    ASSERT_TRUE(start());
    main->screenshot("login_form");
    const QString password = "Pw-5ecret!end";
    // A token answer lets the sign-in go through; the main view then loads, the session stops
    // being a guest, and the phone is saved to the settings store.
    server.respond("/user/login", Json(R"({"code":0,"msg":{"token":"token-e2e"}})"));
    fill("login_phone", "13800138000");
    fill("login_password", password);
    ASSERT_TRUE(main->click("login_button"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return item("main_window_view") != nullptr; }, 30000));
    EXPECT_EQ(main->window()->property("phase").toString(), "main");
    EXPECT_FALSE(AppManager::GetInstance()->IsGuest());
    EXPECT_EQ(AppManager::GetInstance()->GetSettingStore()->get("phone"), "13800138000");

    // Neither the log nor any file of the settings store holds the password.
    EXPECT_FALSE(LogFileBytes().contains(password.toUtf8()));
    EXPECT_FALSE(LogFileBytes().contains("token-e2e"));
    QDirIterator files(TestHomePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Counts the settings store's files, so the scan is known to have read at least one of them.
    int settings_files = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.fileName().contains("note.setting"))
            ++settings_files;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(password.toUtf8())) << file.fileName().toStdString();
    }
    EXPECT_GT(settings_files, 0);
}

} // namespace
} // namespace pennaro::test
