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
    QString Where(const QString &name) { return StillAt("find", name); }
    // As Where, in any shown window of the program: "<window> <x> <y>".
    QString WhereAny(const QString &name) { return StillAt("findany", name); }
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
    bool ClickAny(const QString &name)
    {
        const QString at = WhereAny(name);
        if (at.isNull())
            return false;
        Xdotool({ "mousemove", "--window", at.section(' ', 0, 0), at.section(' ', 1, 1), at.section(' ', 2, 2),
            "click", "1" });
        QTest::qWait(300);
        return true;
    }
    void Type(const QString &text) { Xdotool({ "type", "--delay", "40", text }); }
    // Keys to the window that has the keyboard ("F4", "Escape").
    void Key(const QString &key)
    {
        Xdotool({ "key", key });
        QTest::qWait(300);
    }
    bool Shown(const QString &name) { return Ask("findany " + name).startsWith(name + " at "); }
    // The "text" of the first shown item of that name in any window.
    QString TextOf(const QString &name)
    {
        return QString::fromUtf8(QByteArray::fromBase64(Ask("text " + name).section(' ', 1, 1).toLatin1()));
    }
    QString OpenPage() { return Ask("page").section(' ', 0, 0); }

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
    // Through the settings window's "登出" and the dialog's confirmation back
    // to a new login window, and in again as a guest.
    bool SignOutAndInAgain()
    {
        const QString old_window = window_;
        if (!Click("base_window_options") || !ClickAny("setting_item_logout") || !ClickAny("logout_confirm"))
            return false;
        const bool new_window = QTest::qWaitFor(
            [&] {
                window_ = Ask("window");
                return !window_.isEmpty() && window_ != "0" && window_ != old_window;
            },
            20000);
        return new_window && Click("login_guest_button") && !Where("main_window_view").isNull();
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
    // The answer to `command name` once it has kept still; null when the
    // item was never shown.
    QString StillAt(const QString &command, const QString &name)
    {
        QString last;
        bool still = false;
        (void)QTest::qWaitFor(
            [&] {
                const QString answer = Ask(command + ' ' + name);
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

namespace {

// The pages of the open section once `count` rows are there; the open page
// first.
QStringList OpenSectionPages(DriverRun &run, int count)
{
    // The open page is unknown ("0") while the editor still loads it.
    QSet<QString> rows;
    QString open;
    const bool loaded = QTest::qWaitFor(
        [&] {
            rows = run.Rows("section_row");
            open = run.OpenPage();
            return rows.size() == count && rows.contains(open);
        },
        20000);
    if (!loaded)
        return {};
    rows.remove(open);
    return QStringList { open } + QStringList(rows.begin(), rows.end());
}

// The standalone window that came last shows the page of `title_end`; it is
// closed again with Escape.
bool StandaloneWindowShows(DriverRun &run, const QString &title_end)
{
    if (run.WhereAny("standalone_title").isNull())
        return false;
    const QString title = run.TextOf("standalone_title");
    const bool shows = title.endsWith(title_end) && !run.TextOf("standalone_edit_markdown").trimmed().isEmpty();
    EXPECT_TRUE(shows) << title.toStdString();
    if (!run.ClickAny("standalone_edit_markdown"))
        return false;
    run.Key("Escape");
    return QTest::qWaitFor([&] { return !run.Shown("standalone_title"); }, 10000) && shows;
}

} // namespace

// The guest's help section has two pages; the one that is not first is
// opened, then the user signs out and in again (twice): the same page opens,
// and the keys, panels and windows that find the screens' objects still
// reach the page, and no login window is left behind.
TEST(ShellPath, AfterSigningOutAndInAgainThePageReturnsAndEveryWindowReachesIt)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(PENNARO_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    DriverRun run(display, shots + "/shellpath-signed-in-again.png");
    ASSERT_TRUE(run.SignInAsGuest());
    const QStringList pages = OpenSectionPages(run, 2);
    ASSERT_EQ(pages.size(), 2);
    ASSERT_TRUE(run.Open(pages.at(1)));
    const QString name = run.TextOf("content_title");
    ASSERT_FALSE(name.isEmpty());

    ASSERT_TRUE(run.SignOutAndInAgain());
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.OpenPage() == pages.at(1); }, 10000)) << run.OpenPage().toStdString();
    EXPECT_EQ(run.TextOf("content_title"), name);

    // F4 hides the page panel and shows it again.
    ASSERT_TRUE(run.Click("content_title"));
    run.Key("F4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !run.Shown("section_panel"); }, 5000));
    run.Key("F4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.Shown("section_panel"); }, 5000));
    // The left strip shows the section panel.
    ASSERT_TRUE(run.Click("button_show_side"));
    EXPECT_FALSE(run.Where("chapter_panel").isNull());
    // F3 shows the quick-input panel; Escape hides it.
    ASSERT_TRUE(run.Click("content_title"));
    run.Key("F3");
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.Shown("blackhole_panel"); }, 5000));
    run.Key("Escape");
    // The open page in a window of its own.
    ASSERT_TRUE(run.Click("button_standalone"));
    EXPECT_TRUE(StandaloneWindowShows(run, '/' + name));
    // A search hit opens in a window of its own.
    ASSERT_TRUE(run.Click("search_input"));
    run.Type("Markdown");
    run.Key("Return");
    EXPECT_TRUE(StandaloneWindowShows(run, QString()));
    EXPECT_EQ(run.Ask("screenshot"), "saved");

    ASSERT_TRUE(run.SignOutAndInAgain());
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.OpenPage() == pages.at(1); }, 10000));
    // The windows of the engines before are gone with them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.Ask("windows login_window") == "login_window 1"; }, 10000))
        << run.Ask("windows login_window").toStdString();
    ASSERT_TRUE(run.Click("base_window_close"));
    EXPECT_TRUE(run.Finished());
}

// The page open when the program stopped opens at the next start, and what
// is typed then goes to it.
TEST(ShellPath, ARestartReturnsToThePageThatWasOpen)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(PENNARO_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    QStringList pages;
    {
        DriverRun run(display, shots + "/shellpath-restart-first-run.png");
        ASSERT_TRUE(run.SignInAsGuest());
        pages = OpenSectionPages(run, 2);
        ASSERT_EQ(pages.size(), 2);
        ASSERT_TRUE(run.Open(pages.at(1)));
        ASSERT_TRUE(run.Click("base_window_close"));
        ASSERT_TRUE(run.Finished());
    }
    {
        DriverRun run(display, shots + "/shellpath-restart-second-run.png");
        ASSERT_TRUE(run.SignInAsGuest());
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.OpenPage() == pages.at(1); }, 10000))
            << run.OpenPage().toStdString();
        ASSERT_TRUE(run.Click("edit_markdown"));
        run.Type("typed after the restart");
        ASSERT_TRUE(run.Click("base_window_close"));
        ASSERT_TRUE(run.Finished());
    }
    EXPECT_TRUE(StoredContent(pages.at(1)).contains("typed after the restart"));
    EXPECT_FALSE(StoredContent(pages.at(0)).contains("typed after the restart"));
}
