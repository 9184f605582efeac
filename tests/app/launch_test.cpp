// Starts the real program on an X server of its own (so other GUI tests
// running in parallel cannot be mistaken for it), waits for its window and
// takes a screenshot of the screen.
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "testhome.h"

namespace {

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

    bool HasWindowTitled(const QString &title) const
    {
        return Run("xwininfo", { "-display", name_, "-root", "-tree" })
            .contains("\"" + title + "\"");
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

} // namespace

TEST(Launch, ProgramShowsItsWindowAndCanBeCaptured)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(PENNARO_EXE), QStringList());
    ASSERT_TRUE(app.waitForStarted(10000));

    EXPECT_TRUE(QTest::qWaitFor([&] { return display.HasWindowTitled("Pennaro"); }, 20000));
    const QString shot = pennaro::test::TestHomePath() + "/screen.xwd";
    QProcess xwd;
    xwd.setStandardOutputFile(shot);
    xwd.start("xwd", { "-display", display.name(), "-root", "-silent" });
    ASSERT_TRUE(xwd.waitForFinished(10000));
    EXPECT_EQ(xwd.exitCode(), 0);
    // 1024x768 at 32 bits per pixel plus the header.
    EXPECT_GT(QFileInfo(shot).size(), 1024 * 768 * 4);
    EXPECT_EQ(app.state(), QProcess::Running) << "the program ended by itself";

    app.terminate();
    if (!app.waitForFinished(5000)) {
        app.kill();
        app.waitForFinished(5000);
    }
}
