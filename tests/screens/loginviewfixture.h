#pragma once
// The login view on the program's root screen against a local account
// service that records the raw request lines, for the screen tests of its
// forms and of the saved sign-in.
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrlQuery>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "appmanager.h"
#include "appscreen.h"
#include "fakesyncserver.h"
#include "language.h"
#include "loopbackhttpserver.h"
#include "option.h"
#include "tcpthreadtask.h"
#include "testhome.h"

namespace pennaro::test {

inline Option *Settings()
{
    return AppManager::GetInstance()->GetOption();
}

inline LoopbackHttpServer::Response Json(const QByteArray &body, const QByteArray &status = "200 OK")
{
    LoopbackHttpServer::Response response;
    response.status = status;
    response.body = body;
    return response;
}

// The query value as Python's parse_qs decodes it from the request line.
inline QString PythonDecoded(const QByteArray &request_line, const QString &key)
{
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

inline QString QtDecoded(const QByteArray &request_line, const QString &key)
{
    const QByteArray target = request_line.split(' ').value(1);
    const QUrlQuery query(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

class LoginViewFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        Settings()->setAccountApiBase(server.url(""));
        // The texts compared are the Chinese ones, whatever the machine's locale.
        AppManager::GetInstance()->GetLanguage()->setLanguage("chinese");
    }

    // The root screen up to the login view, with short waits for tests.
    bool start()
    {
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
        item(field + "_input")->setProperty("text", QString());
        ASSERT_TRUE(main->type(field + "_input", text)) << field.toStdString();
    }

    // Clicks and waits for the form's tip to show a message; the message.
    QString clickForMessage(const QString &button, const QString &tip)
    {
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
        const qreal target = creation ? -item("login_form")->width() : 0;
        return QTest::qWaitFor([&] { return item("login_blocks")->x() == target; }, 10000)
            && textOf("login_switch_button") == (creation ? "登录" : "注册");
    }
    bool openCreationForm() { return slideTo(true); }

    bool openSmsForm()
    {
        return main->click("login_sms_link")
            && QTest::qWaitFor([this] { return item("login_with_sms") && item("login_with_sms")->y() == 0; }, 10000);
    }

    // Points the program's sync thread at `sync` (the program starts that
    // thread after the first screen); true once the server has its client.
    static bool connectSync(FakeSyncServer &sync)
    {
        if (!sync.Start())
            return false;
        ConnectTcpThreadTo(sync.port());
        return sync.WaitClient();
    }

    // Every file below the test's home that holds `bytes`, and how many of
    // them belong to the settings store "note.setting".
    static QStringList homeFilesHolding(const QByteArray &bytes, int *settings_files)
    {
        QStringList found;
        QDirIterator files(TestHomePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.fileName().contains("note.setting"))
                ++*settings_files;
            if (!file.open(QIODevice::ReadOnly) || file.readAll().contains(bytes))
                found << file.fileName();
        }
        return found;
    }

    AppScreen app;
    LoopbackHttpServer server;
    ScreenWindow *main = nullptr;
    QQuickItem *view = nullptr;
};

} // namespace pennaro::test
