#pragma once

// An X server of the test's own (Xvfb), so that GUI tests running in
// parallel cannot be mistaken for the program under test, and the program
// and other X clients started on it.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace pennaro::test {

class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        if (!dir_.isValid() || !WriteCookie())
            return;
        // The server picks a free display itself (-displayfd). Only holders
        // of this display's cookie may connect, and its clients send only
        // that cookie: neither another test's client nor an X server of
        // someone else that answers under the same number can be mistaken
        // for this one; such a mix-up fails loudly instead. No reset when
        // the last client leaves, between the program's end and a restart.
        server_.start("Xvfb",
            { "-displayfd", "1", "-auth", authority(), "-noreset", "-screen", "0", "1024x768x24", "-nolisten",
                "tcp" });
        if (!server_.waitForStarted(5000))
            return;
        if (!QTest::qWaitFor([&] { return server_.canReadLine(); }, 10000))
            return;
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty())
            name_ = ":" + QString::fromLatin1(number);
    }
    ~PrivateDisplay()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QString name() const { return name_; }
    QString authority() const { return dir_.filePath("Xauthority"); }

    // The environment of a client of this display: its name and its cookie.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", name_);
        env.insert("XAUTHORITY", authority());
        return env;
    }

    bool HasWindowTitled(const QString &title) const { return CountWindowsTitled(title) > 0; }

    int CountWindowsTitled(const QString &title) const
    {
        return Run("xwininfo", { "-root", "-tree" }).count("\"" + title + "\"");
    }

    // Runs an X client on the display; its output, empty unless it ended
    // with 0. `errors` receives what it wrote to its error output.
    QString Run(const QString &program, const QStringList &args, QString *errors = nullptr) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, QStringList { "-display", name_ } + args);
        const bool ended = p.waitForFinished(30000);
        if (errors)
            *errors = QString::fromLocal8Bit(p.readAllStandardError());
        if (!ended || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private:
    // A wildcard entry (any address, any display number): the number is
    // only known once the server has started.
    bool WriteCookie() const
    {
        QByteArray cookie;
        for (int i = 0; i < 16; ++i)
            cookie.append(static_cast<char>(QRandomGenerator::system()->bounded(256)));
        QProcess xauth;
        xauth.start("xauth", { "-q", "-f", authority(), "nmerge", "-" });
        xauth.write("ffff 0000  0000  0012 " + QByteArray("MIT-MAGIC-COOKIE-1").toHex() + " 0010 "
            + cookie.toHex() + "\n");
        xauth.closeWriteChannel();
        return xauth.waitForFinished(10000) && xauth.exitCode() == 0;
    }

    QTemporaryDir dir_;
    QProcess server_;
    QString name_;
};

inline void Stop(QProcess &app)
{
    app.terminate();
    if (!app.waitForFinished(5000)) {
        app.kill();
        app.waitForFinished(5000);
    }
}

// Starts `program` with the arguments on the display; its output forwarded
// unless another channel mode is given.
inline void StartOnDisplay(QProcess &app, const PrivateDisplay &display, const QString &program,
    const QStringList &args = {}, QProcess::ProcessChannelMode mode = QProcess::ForwardedChannels)
{
    QProcessEnvironment env = display.environment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(mode);
    app.start(program, args);
}

} // namespace pennaro::test
