// The user's whole path through the real program on an X server of its own,
// driven by real X events (xdotool): sign in as guest, open a help page, type,
// switch page, quit; start again, sign in, reopen: the typed text is in the
// database and in the editor. Each run leaves a picture of its window in the
// build directory.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "storedpage.h"
#include "privatedisplay.h"
#include "testhome.h"

namespace {

using pennaro::test::PrivateDisplay;
using pennaro::test::StartOnDisplay;
using pennaro::test::Stop;

const QString kTitle = QStringLiteral("Pennaro test screen");
const QString kTyped = QStringLiteral("typed through X");

// The stand-in screen's buttons (its QML fixes them) and the editor area.
const QPoint kGuest(50, 20), kHelp1(160, 20), kHelp2(270, 20), kQuit(380, 20), kEditor(320, 300);

// One run of the driver on the display, read line by line.
class DriverRun
{
public:
    DriverRun(const PrivateDisplay &display, const QString &screenshot)
        : display_(display)
    {
        StartOnDisplay(process_, display, QStringLiteral(PENNARO_SHELL_DRIVER),
            { QStringLiteral(PENNARO_SHELL_SCREEN), screenshot }, QProcess::ForwardedErrorChannel);
    }
    ~DriverRun() { Stop(process_); }

    bool started() { return process_.waitForStarted(10000) && Seen("started") && FindWindow(); }

    // Waits for a line that starts with `prefix`; the rest of the line, null
    // when none came.
    QString WaitFor(const QString &prefix, int timeoutMs = 30000)
    {
        QString rest;
        bool found = false;
        (void)QTest::qWaitFor(
            [&] {
                while (process_.canReadLine()) {
                    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                    if (line.startsWith(prefix)) {
                        rest = line.mid(prefix.size()).trimmed();
                        found = true;
                        return true;
                    }
                }
                process_.waitForReadyRead(50);
                return false;
            },
            timeoutMs);
        if (!found)
            return QString();
        return rest.isNull() ? QString::fromLatin1("") : rest;
    }
    bool Seen(const QString &prefix) { return !WaitFor(prefix).isNull(); }

    void Click(const QPoint &at)
    {
        Xdotool({ "mousemove", "--window", window_, QString::number(at.x()), QString::number(at.y()),
            "click", "1" });
    }
    void Key(const QString &keys) { Xdotool({ "key", "--window", window_, keys }); }
    void Type(const QString &text) { Xdotool({ "type", "--delay", "40", text }); }

    // Starts, signs in as guest and opens the first help page: the driver's
    // line about it ("<page id> <Base64 markdown>"), null on failure.
    QString OpenFirstHelpPage()
    {
        if (!started())
            return QString();
        Click(kGuest);
        if (!Seen("signed-in"))
            return QString();
        Click(kHelp1);
        return WaitFor("page-1");
    }

    bool Finished() { return process_.waitForFinished(30000) && process_.exitCode() == 0; }

private:
    bool FindWindow()
    {
        (void)QTest::qWaitFor(
            [&] {
                const QStringList ids
                    = Xdotool({ "search", "--name", kTitle }).split('\n', Qt::SkipEmptyParts);
                window_ = ids.isEmpty() ? QString() : ids.first();
                return !window_.isEmpty();
            },
            20000);
        return !window_.isEmpty();
    }
    QString Xdotool(const QStringList &args)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_.name());
        tool.setProcessEnvironment(env);
        tool.start("xdotool", args);
        tool.waitForFinished(20000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    const PrivateDisplay &display_;
    QProcess process_;
    QString window_;
};

QString Decoded(const QString &base64)
{
    return QString::fromUtf8(QByteArray::fromBase64(base64.section(' ', -1).toLatin1()));
}

// The page's markdown as the database file holds it (Base64 of UTF-8).
QString StoredContent(qint64 page_id)
{
    return pennaro::test::StoredPageContent(pennaro::test::TestHomePath() + "/data/shelldriver/data/db_0.sqlite", page_id);
}

} // namespace

TEST(ShellPath, TypedTextSurvivesASwitchAQuitAndARestart)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(PENNARO_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    qint64 page = 0;
    {
        DriverRun run(display, shots + "/shellpath-first-run.png");
        const QString opened = run.OpenFirstHelpPage();
        ASSERT_FALSE(opened.isNull());
        page = opened.section(' ', 0, 0).toLongLong();
        run.Click(kEditor);
        run.Key("ctrl+End");
        run.Key("Return");
        run.Type(kTyped);
        QTest::qWait(300);
        run.Click(kHelp2);
        ASSERT_FALSE(run.WaitFor("page-2").isNull());
        EXPECT_FALSE(Decoded(opened).contains(kTyped));
        // Stored by the switch, while the program still runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return StoredContent(page).contains(kTyped); }, 10000))
            << StoredContent(page).toStdString();
        run.Click(kQuit);
        EXPECT_TRUE(run.Seen("screenshot"));
        ASSERT_TRUE(run.Finished());
    }
    {
        DriverRun run(display, shots + "/shellpath-second-run.png");
        const QString reopened = run.OpenFirstHelpPage();
        ASSERT_FALSE(reopened.isNull());
        EXPECT_EQ(reopened.section(' ', 0, 0).toLongLong(), page);
        EXPECT_TRUE(Decoded(reopened).contains(kTyped)) << Decoded(reopened).toStdString();
        QTest::qWait(500);
        run.Click(kQuit);
        EXPECT_TRUE(run.Seen("screenshot"));
        EXPECT_TRUE(run.Finished());
    }
}
