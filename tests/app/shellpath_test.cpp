// The user's whole path through the real program and its real screens on an
// X server of its own, driven by real X events (xdotool): sign in as guest,
// add a notebook, a section and a page, type, add and open a second page,
// type more, close the window at once (saving when leaving the editor is
// off); start again in the same home: both texts are there. The driver tells
// where the screens' items are and which page is open. Each run leaves a
// picture of its window in the build directory.
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "privatedisplay.h"
#include "storedpage.h"
#include "testhome.h"

namespace {

using pennaro::test::PrivateDisplay;
using pennaro::test::StartOnDisplay;
using pennaro::test::Stop;

const QString kFirst = QStringLiteral("first page typed through X");
const QString kSecond = QStringLiteral("second page typed too");

// One run of the driver on the display, asked line by line.
class DriverRun
{
public:
    DriverRun(const PrivateDisplay &display, const QString &screenshot)
        : display_(display)
    {
        StartOnDisplay(process_, display, QStringLiteral(PENNARO_SHELL_DRIVER), { screenshot },
            QProcess::ForwardedErrorChannel);
    }
    ~DriverRun() { Stop(process_); }

    bool started()
    {
        if (!process_.waitForStarted(10000) || WaitFor("started").isNull())
            return false;
        // The login window comes 30 ms after the root screen.
        return QTest::qWaitFor(
            [&] {
                window_ = Ask("window");
                return !window_.isEmpty() && window_ != "0";
            },
            20000);
    }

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
    // The driver's answer to `question`, without the question's first word.
    QString Ask(const QString &question)
    {
        process_.write(question.toUtf8() + '\n');
        process_.waitForBytesWritten(5000);
        return WaitFor(question.section(' ', 0, 0) + ' ');
    }

    // The item's centre ("x y") once it is shown and has kept still (windows
    // grow and panels slide); null when it never was.
    QString Where(const QString &name)
    {
        QString last;
        bool still = false;
        (void)QTest::qWaitFor(
            [&] {
                const QString answer = Ask("find " + name);
                const QString at = answer.startsWith(name + " at ") ? answer.section(' ', 2) : QString();
                still = !at.isEmpty() && at == last;
                last = at;
                if (!still)
                    QTest::qWait(150);
                return still;
            },
            20000);
        return still ? last : QString();
    }
    bool Click(const QString &name)
    {
        const QString at = Where(name);
        if (at.isNull())
            return false;
        Xdotool({ "mousemove", "--window", window_, at.section(' ', 0, 0), at.section(' ', 1, 1), "click",
            "1" });
        QTest::qWait(300);
        return true;
    }
    void Type(const QString &text) { Xdotool({ "type", "--delay", "40", text }); }

    // The numbers of the rows named `prefix`<n>.
    QSet<QString> Rows(const QString &prefix)
    {
        const QStringList words = Ask("items " + prefix).split(' ', Qt::SkipEmptyParts);
        // The first word is the prefix itself.
        return QSet<QString>(words.begin() + qMin(1, words.size()), words.end());
    }
    // Clicks `bar` and answers the one row named `prefix`<n> it added
    // (empty when none or several came).
    QString Add(const QString &bar, const QString &prefix)
    {
        const QSet<QString> before = Rows(prefix);
        if (!Click(bar))
            return QString();
        QSet<QString> added;
        (void)QTest::qWaitFor([&] { return !(added = Rows(prefix) - before).isEmpty(); }, 10000);
        return added.size() == 1 ? *added.begin() : QString();
    }
    // Opens the page's row; true once the editor holds it, its markdown then
    // in `markdown`.
    bool Open(const QString &page, QString *markdown = nullptr)
    {
        if (!Click("section_row" + page))
            return false;
        return QTest::qWaitFor(
            [&] {
                const QString open = Ask("page");
                if (markdown)
                    *markdown = QString::fromUtf8(QByteArray::fromBase64(open.section(' ', 1, 1).toLatin1()));
                return open.section(' ', 0, 0) == page;
            },
            10000);
    }
    // From the login window to the main view, as a guest.
    bool SignInAsGuest()
    {
        return started() && Click("login_guest_button") && !Where("main_window_view").isNull();
    }
    // The section panel shown and the notebook list open.
    bool OpenNotebookList()
    {
        return Click("button_show_side") && Click("chapter_title_bar") && !Where("add_course_bar").isNull();
    }

    // The program may already have ended while the last click waited:
    // waitForFinished answers false for a process that is no longer running.
    bool Finished()
    {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(30000))
            return false;
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

private:
    QString Xdotool(const QStringList &args)
    {
        QProcess tool;
        tool.setProcessEnvironment(display_.environment());
        tool.start("xdotool", args);
        tool.waitForFinished(20000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    const PrivateDisplay &display_;
    QProcess process_;
    QString window_;
};

// The page's markdown as the database file holds it.
QString StoredContent(const QString &page)
{
    return pennaro::test::StoredPageContent(
        pennaro::test::TestHomePath() + "/data/shelldriver/data/db_0.sqlite", page.toLongLong());
}

} // namespace

TEST(ShellPath, TextTypedInNewPagesSurvivesASwitchAnImmediateCloseAndARestart)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(PENNARO_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    QString notebook, section, first, second;
    {
        DriverRun run(display, shots + "/shellpath-first-run.png");
        ASSERT_TRUE(run.SignInAsGuest());
        ASSERT_EQ(run.Ask("autosave off"), "off");
        ASSERT_TRUE(run.OpenNotebookList());
        notebook = run.Add("add_course_bar", "course_item");
        ASSERT_FALSE(notebook.isEmpty());
        ASSERT_TRUE(run.Click("course_item" + notebook));
        section = run.Add("add_chapter_bar", "chapter_item");
        ASSERT_FALSE(section.isEmpty());
        ASSERT_TRUE(run.Click("chapter_item" + section));
        first = run.Add("add_section_bar", "section_row");
        ASSERT_FALSE(first.isEmpty());
        ASSERT_TRUE(run.Open(first));
        ASSERT_TRUE(run.Click("edit_markdown"));
        run.Type(kFirst);
        second = run.Add("add_section_bar", "section_row");
        ASSERT_FALSE(second.isEmpty());
        ASSERT_TRUE(run.Open(second));
        // Stored by the switch, while the program still runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return StoredContent(first).contains(kFirst); }, 10000))
            << StoredContent(first).toStdString();
        ASSERT_TRUE(run.Click("edit_markdown"));
        run.Type(kSecond);
        EXPECT_EQ(run.Ask("screenshot"), "saved");
        // Closed before any save timer could run: quitting saves.
        ASSERT_TRUE(run.Click("base_window_close"));
        ASSERT_TRUE(run.Finished());
    }
    EXPECT_TRUE(StoredContent(first).contains(kFirst)) << StoredContent(first).toStdString();
    EXPECT_TRUE(StoredContent(second).contains(kSecond)) << StoredContent(second).toStdString();
    EXPECT_FALSE(StoredContent(second).contains(kFirst));
    {
        DriverRun run(display, shots + "/shellpath-second-run.png");
        ASSERT_TRUE(run.SignInAsGuest());
        ASSERT_TRUE(run.OpenNotebookList());
        ASSERT_TRUE(run.Click("course_item" + notebook));
        ASSERT_TRUE(run.Click("chapter_item" + section));
        QString text;
        ASSERT_TRUE(run.Open(first, &text));
        EXPECT_TRUE(text.contains(kFirst)) << text.toStdString();
        ASSERT_TRUE(run.Open(second, &text));
        EXPECT_TRUE(text.contains(kSecond)) << text.toStdString();
        EXPECT_EQ(run.Ask("screenshot"), "saved");
        ASSERT_TRUE(run.Click("base_window_close"));
        EXPECT_TRUE(run.Finished());
    }
}
