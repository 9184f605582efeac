#pragma once

// An X server of the test's own (Xvfb), so that GUI tests running in
// parallel cannot be mistaken for the program under test, and the program
// started on it.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtTest/QTest>

namespace pennaro::test {

class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        server_.start(
            "Xvfb", { "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp" });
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

    bool HasWindowTitled(const QString &title) const { return CountWindowsTitled(title) > 0; }

    int CountWindowsTitled(const QString &title) const
    {
        return Run("xwininfo", { "-display", name_, "-root", "-tree" }).count("\"" + title + "\"");
    }

    QString Run(const QString &program, const QStringList &args) const
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private:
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(mode);
    app.start(program, args);
}

} // namespace pennaro::test
