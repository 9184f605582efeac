// The user's whole path through the real program and its real screens on an
// X server of its own, driven by real X events (xdotool): sign in as guest,
// add a notebook, a section and a page, type, add and open a second page,
// type more, close the window at once (saving when leaving the editor is
// off); start again in the same home: both texts are there. The driver tells
// where the screens' items are and which page is open. Each run leaves a
// picture of its window in the build directory.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QRect>
#include <QProcess>
#include <QSet>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "driverrun.h"
#include "storedpage.h"
#include "testhome.h"
#include "windowmanagerclose.h"

namespace {

using pennaro::test::DriverRun;
using pennaro::test::PrivateDisplay;

const QString kFirst = QStringLiteral("first page typed through X");
const QString kSecond = QStringLiteral("second page typed too");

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

// A page just added is there to be written in: the keys typed next go into
// it, with no click in the editor first.
TEST(ShellPath, TypingRightAfterAddingAPageGoesIntoIt)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(PENNARO_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    DriverRun run(display, shots + "/shellpath-add-and-type.png");
    ASSERT_TRUE(run.SignInAsGuest());
    const QString page = run.Add("add_section_bar", "section_row");
    ASSERT_FALSE(page.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.OpenPage() == page; }, 10000));
    run.Type(kFirst);
    run.Key("ctrl+s");
    EXPECT_TRUE(QTest::qWaitFor([&] { return StoredContent(page).contains(kFirst); }, 10000))
        << StoredContent(page).toStdString();
    EXPECT_EQ(run.Ask("screenshot"), "saved");
    ASSERT_TRUE(run.Click("base_window_close"));
    EXPECT_TRUE(run.Finished());
}

// A page of many paragraphs is stored exactly as typed at its end and at
// its start; a word typed in its middle marks it "modified", and undone the
// mark goes again.
TEST(ShellPath, APageOfManyParagraphsIsStoredAsTypedAndUndoClearsItsMark)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(PENNARO_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    DriverRun run(display, shots + "/shellpath-many-paragraphs.png");
    ASSERT_TRUE(run.SignInAsGuest());
    const QString page = run.Add("add_section_bar", "section_row");
    ASSERT_FALSE(page.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.OpenPage() == page; }, 10000));
    QStringList paragraphs;
    for (int i = 0; i < 40; ++i)
        paragraphs << QStringLiteral("Paragraph %1 of the page.").arg(i);
    const QString text = paragraphs.join(QStringLiteral("\n\n"));
    ASSERT_EQ(run.Ask("clipboard " + QString::fromLatin1(text.toUtf8().toBase64())), "set");
    run.Key("ctrl+v");
    run.Key("ctrl+s");
    EXPECT_TRUE(QTest::qWaitFor([&] { return StoredContent(page).trimmed() == text; }, 10000))
        << StoredContent(page).toStdString();
    run.Key("ctrl+End");
    run.Type(" end");
    run.Key("ctrl+Home");
    run.Type("start ");
    run.Key("ctrl+s");
    const QString typed = "start " + text + " end";
    EXPECT_TRUE(QTest::qWaitFor([&] { return StoredContent(page).trimmed() == typed; }, 10000))
        << StoredContent(page).toStdString();
    run.Key("Down", 6);
    run.Type("xy");
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.Property("edit_markdown", "modified") == "true"; }, 5000));
    run.Key("ctrl+z");
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.Property("edit_markdown", "modified") == "false"; }, 5000));
    run.Key("ctrl+s");
    EXPECT_EQ(StoredContent(page).trimmed(), typed);
    EXPECT_EQ(run.Ask("screenshot"), "saved");
    ASSERT_TRUE(run.Click("base_window_close"));
    EXPECT_TRUE(run.Finished());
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
    if (!run.ClickAnywhere("standalone_edit_markdown"))
        return false;
    run.Key("Escape");
    return QTest::qWaitFor([&] { return !run.Shown("standalone_title"); }, 10000) && shows;
}

} // namespace

// A page opened by a click on its row is there to be written in as well:
// the keys typed next go into it, with no click in the editor first, also
// when nothing had given the editor the keyboard before.
TEST(ShellPath, TypingRightAfterClickingAPageRowGoesIntoIt)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(PENNARO_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    DriverRun run(display, shots + "/shellpath-click-and-type.png");
    ASSERT_TRUE(run.SignInAsGuest());
    const QStringList pages = OpenSectionPages(run, 2);
    ASSERT_EQ(pages.size(), 2);
    const QString clicked = pages[1];
    ASSERT_TRUE(run.Open(clicked));
    run.Type(kFirst);
    run.Key("ctrl+s");
    EXPECT_TRUE(QTest::qWaitFor([&] { return StoredContent(clicked).contains(kFirst); }, 10000))
        << StoredContent(clicked).toStdString();
    EXPECT_FALSE(StoredContent(pages[0]).contains(kFirst)) << StoredContent(pages[0]).toStdString();
    EXPECT_EQ(run.Ask("screenshot"), "saved");
    ASSERT_TRUE(run.Click("base_window_close"));
    EXPECT_TRUE(run.Finished());
}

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

namespace {

// The program's log file in the driver's home.
QString LogText()
{
    QFile file(pennaro::test::TestHomePath() + "/data/shelldriver/pennaro.log");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// How often the most frequent message of the log text occurs (lines
// compared without their time stamps). The connection's retries (no server
// here) run on a clock of their own and are left out.
int MostRepeatedLine(const QString &log)
{
    QMap<QString, int> counts;
    int most = 0;
    for (const QString &line : log.split('\n', Qt::SkipEmptyParts)) {
        if (!line.contains("[Net"))
            most = qMax(most, ++counts[line.section("] ", 1)]);
    }
    return most;
}

// The shared text with the ends of its lines and paragraphs trimmed.
QString Words(const QString &text)
{
    return text.simplified();
}

} // namespace

// One page in the main editor and in a window of its own, typed into in turn
// with saving on focus loss and on idleness off: both show one text, and
// every character typed in either reaches the page. Typing writes no log
// line per keystroke or frame.
TEST(ShellPath, APageTypedInTwoEditorsInTurnKeepsEveryCharacter)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(PENNARO_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    DriverRun run(display, shots + "/shellpath-two-editors.png");
    ASSERT_TRUE(run.SignInAsGuest());
    ASSERT_EQ(run.Ask("autosave off"), "off");
    const QString page = run.OpenNewPage();
    ASSERT_FALSE(page.isEmpty());
    ASSERT_TRUE(run.Click("edit_markdown"));
    run.Type("alpha ");
    ASSERT_TRUE(run.Click("button_standalone"));

    const qint64 log_before = LogText().size();
    const QString words[] = { "beta ", "gamma ", "delta ", "epsilon" };
    QString typed = "alpha ";
    for (int i = 0; i < 4; ++i) {
        const bool alone = i % 2 == 0;
        ASSERT_TRUE(run.ClickIn(alone ? "standalone_window" : "login_window",
            alone ? "standalone_edit_markdown" : "edit_markdown"))
            << i;
        run.Key("ctrl+End");
        run.Type(words[i]);
        typed += words[i];
    }
    const QString typing_log = LogText().mid(log_before);
    // Into the window and back: each editor's typing reaches the other.
    ASSERT_TRUE(run.ClickIn("standalone_window", "standalone_edit_markdown"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Words(run.Property("standalone_edit_markdown", "text", "standalone_window")) == typed; },
        10000))
        << run.Property("standalone_edit_markdown", "text", "standalone_window").toStdString();
    ASSERT_TRUE(run.ClickIn("login_window", "edit_markdown"));
    QString shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QString open = run.Ask("page");
            shown = QString::fromUtf8(QByteArray::fromBase64(open.section(' ', 1, 1).toLatin1()));
            return Words(shown) == typed;
        },
        10000))
        << shown.toStdString();
    EXPECT_EQ(run.Ask("screenshot"), "saved");
    ASSERT_TRUE(run.ClickIn("login_window", "base_window_close"));
    ASSERT_TRUE(run.Finished());
    EXPECT_EQ(Words(StoredContent(page)), typed);

    // About thirty keys and a dozen frames each: no message comes anywhere
    // near once per key.
    EXPECT_EQ(typing_log.count("toPlainText error state"), 0) << typing_log.toStdString();
    EXPECT_LE(typing_log.count("updatePaintNode"), 3) << typing_log.toStdString();
    EXPECT_LT(MostRepeatedLine(typing_log), typed.size() / 3) << typing_log.toStdString();
}

// SIGTERM (the session ending, a shutdown, kill) quits as the program's own
// quit does: the typed page is saved, and the program ends normally.
TEST(ShellPath, TermSignalSavesTheTypedPageAndQuits)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(PENNARO_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    DriverRun run(display, shots + "/shellpath-term.png");
    ASSERT_TRUE(run.SignInAsGuest());
    ASSERT_EQ(run.Ask("autosave off"), "off");
    const QString page = run.OpenNewPage();
    ASSERT_FALSE(page.isEmpty());
    ASSERT_TRUE(run.Click("edit_markdown"));
    run.Type("typed before the session ended");
    QTest::qWait(300);
    EXPECT_FALSE(StoredContent(page).contains("typed"));
    run.Terminate();
    ASSERT_TRUE(run.Finished());
    EXPECT_EQ(Words(StoredContent(page)), "typed before the session ended");
}

// ---- Windows ----------------------------------------------------------------

namespace {

QString Shots()
{
    const QString shots = QStringLiteral(PENNARO_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    return shots;
}

// The minimum size the window tells the window manager ("W by H"), empty
// when it tells none.
QString MinimumSizeHint(const PrivateDisplay &display, const QString &window)
{
    const QString hints = display.Run("xprop", { "-id", window, "WM_NORMAL_HINTS" });
    const int at = hints.indexOf("program specified minimum size: ");
    return at < 0 ? QString() : hints.mid(at).section('\n', 0, 0).section(": ", 1).trimmed();
}

// Signs in as guest and opens a new page of the open section with `text`
// typed into it; its id, empty when a step failed.
QString TypeIntoNewPage(DriverRun &run, const QString &text)
{
    if (!run.SignInAsGuest() || run.Ask("autosave off") != "off")
        return QString();
    const QString page = run.Add("add_section_bar", "section_row");
    if (page.isEmpty() || !run.Open(page) || !run.Click("edit_markdown"))
        return QString();
    run.Type(text);
    return page;
}

} // namespace

TEST(ShellWindows, ALanguageSwitchKeepsTheSizeAndPlaceTheUserGaveTheMainWindow)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    DriverRun run(display, Shots() + "/shellwindows-language.png");
    ASSERT_TRUE(run.SignInAsGuest());
    ASSERT_TRUE(run.SteadyGeometry("login_window").isValid());
    // Moved and sized as a window manager would (none runs: the X server
    // applies the requests).
    run.X({ "windowmove", run.LoginWindowId(), "40", "30" });
    run.X({ "windowsize", run.LoginWindowId(), "900", "700" });
    const QRect placed = run.SteadyGeometry("login_window");
    ASSERT_EQ(placed, QRect(40, 30, 900, 700));
    // To the language not shown.
    const bool english = run.Property("add_section_bar", "text") == "Add page";
    const QString other = english ? QStringLiteral("添加页面") : QStringLiteral("Add page");
    ASSERT_TRUE(run.Click("base_window_options"));
    ASSERT_TRUE(run.ClickAnywhere("setting_item_SettingRightLanguage"));
    ASSERT_TRUE(run.ClickAnywhere(english ? "language_row_chinese" : "language_row_english"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.Property("add_section_bar", "text") == other; }, 10000));
    EXPECT_EQ(run.SteadyGeometry("login_window"), placed);
    EXPECT_EQ(run.Ask("screenshot"), "saved");
}

TEST(ShellWindows, TheMainAndStandaloneWindowsKeepAMinimumSizeAtWhichTheirScreensFit)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    DriverRun run(display, Shots() + "/shellwindows-minimum.png");
    ASSERT_TRUE(run.started());
    // The login view's size is the smallest the main view takes.
    const QRect login = run.SteadyGeometry("login_window");
    ASSERT_TRUE(login.isValid());
    ASSERT_TRUE(run.Click("login_guest_button") && !run.Where("main_window_view").isNull());
    ASSERT_TRUE(run.SteadyGeometry("login_window").isValid());
    const QString id = run.LoginWindowId();
    EXPECT_EQ(MinimumSizeHint(display, id), QStringLiteral("%1 by %2").arg(login.width()).arg(login.height()));
    // At that size the page list, the editor and the caption buttons show.
    run.X({ "windowsize", id, QString::number(login.width()), QString::number(login.height()) });
    ASSERT_EQ(run.SteadyGeometry("login_window").size(), login.size());
    for (const char *item : { "base_window_close", "add_section_bar", "markdown_flickable", "button_standalone" }) {
        const QString at = run.Where(item);
        ASSERT_FALSE(at.isNull()) << item;
        EXPECT_LT(at.section(' ', 0, 0).toInt(), login.width()) << item;
        EXPECT_LT(at.section(' ', 1, 1).toInt(), login.height()) << item;
    }
    EXPECT_EQ(run.Ask("screenshot"), "saved");
    ASSERT_TRUE(run.Click("button_standalone"));
    QString standalone;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (standalone = run.WinId("standalone_window")) != "0"; }, 10000));
    ASSERT_TRUE(run.SteadyGeometry("standalone_window").isValid());
    const QString minimum = MinimumSizeHint(display, standalone);
    ASSERT_FALSE(minimum.isEmpty());
    run.X({ "windowsize", standalone, minimum.section(' ', 0, 0), minimum.section(' ', 2, 2) });
    const QString at = run.Ask("locate standalone_title");
    EXPECT_TRUE(at.startsWith("standalone_title in " + standalone)) << at.toStdString();
}

// The window manager's close (its title bar button, Alt+F4) arrives as the
// X message it sends. Without a system tray (none runs here) the main
// window's close quits.
TEST(ShellWindows, TheWindowManagersCloseDoesWhatTheCloseButtonDoes)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString typed = QStringLiteral("kept when closed by the window manager");
    QString page;
    {
        DriverRun run(display, Shots() + "/shellwindows-close.png");
        page = TypeIntoNewPage(run, typed);
        ASSERT_FALSE(page.isEmpty());
        // A standalone window is deleted, as by its own close button; the
        // program goes on.
        ASSERT_TRUE(run.Click("button_standalone"));
        QString standalone;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (standalone = run.WinId("standalone_window")) != "0"; }, 10000));
        ASSERT_TRUE(pennaro::test::SendWindowManagerClose(display, standalone.toUInt()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return run.Geometry("standalone_window").isNull(); }, 10000));
        ASSERT_TRUE(run.Running());
        // The main window quits with the page saved.
        ASSERT_TRUE(pennaro::test::SendWindowManagerClose(display, run.LoginWindowId().toUInt()));
        ASSERT_TRUE(run.Finished());
    }
    EXPECT_TRUE(StoredContent(page).contains(typed)) << StoredContent(page).toStdString();
}

TEST(ShellWindows, TheMouseSelectsTextInAStandalonePageWindow)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    DriverRun run(display, Shots() + "/shellwindows-select.png");
    ASSERT_FALSE(TypeIntoNewPage(run, "words to select in a window of their own").isEmpty());
    run.Key("ctrl+s");
    ASSERT_TRUE(run.Click("button_standalone"));
    QString at;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (at = run.Ask("locate standalone_edit_markdown")).contains(" at "); }, 10000));
    const QStringList w = at.split(' ');
    ASSERT_EQ(w.size(), 6);
    const int x = w[4].toInt();
    const QString y = w[5];
    // From the line's start to the middle of the column.
    run.X({ "mousemove", "--window", w[2], QString::number(x - 340), y, "mousedown", "1" });
    run.X({ "mousemove", "--window", w[2], QString::number(x - 200), y });
    run.X({ "mousemove", "--window", w[2], QString::number(x), y, "mouseup", "1" });
    QString selected;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (selected = run.Property("standalone_edit_markdown", "selectedText")).size() > 5; }, 5000))
        << selected.toStdString();
    EXPECT_TRUE(QStringLiteral("words to select in a window of their own").contains(selected))
        << selected.toStdString();
}

// A "$" that closes a formula just before a word, as in a sentence about
// shell variables: the blank before it stays in the stored page.
TEST(ShellPath, AFormulaClosedBeforeAWordKeepsItsBlankInTheStoredPage)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    DriverRun run(display, Shots() + "/shellpath-formula-blank.png");
    const QString typed = QStringLiteral("Export $CC and $CXX to the shell.");
    const QString page = TypeIntoNewPage(run, typed);
    ASSERT_FALSE(page.isEmpty());
    // Left for a line of its own, the line shows the formula.
    run.Key("Return");
    run.Type(QStringLiteral("done"));
    run.Key("ctrl+s");
    EXPECT_EQ(run.Ask("screenshot"), "saved");
    EXPECT_TRUE(QTest::qWaitFor([&] { return StoredContent(page).contains(typed); }, 10000))
        << StoredContent(page).toStdString();
}

TEST(ShellWindows, TheWindowKeysWorkWhileTheEditorHasTheFocus)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    DriverRun run(display, Shots() + "/shellwindows-keys.png");
    ASSERT_FALSE(TypeIntoNewPage(run, "typing").isEmpty());
    run.Key("F3");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return run.Property("black_hole_view_loader", "visible") == "true"; }, 5000));
    run.Key("Escape");
    ASSERT_TRUE(run.Click("edit_markdown"));
    run.Key("ctrl+F12");
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.Geometry("window_client_log_viewer").isValid(); }, 10000));
}

// The code blocks of a page as the driver reports them: the editor's width,
// then per block x, y, width, height and whether its first line is empty.
struct CodeFrames
{
    int editor_width = 0;
    QList<QRect> frames;
    QList<bool> empty_first_line;
};

CodeFrames AskCodeFrames(DriverRun &run)
{
    const QStringList w = run.Ask("codeframes").split(' ');
    CodeFrames result;
    if (w.size() < 2)
        return result;
    result.editor_width = w[0].toInt();
    for (int i = 2; i + 4 < w.size(); i += 5) {
        result.frames.append(QRect(w[i].toInt(), w[i + 1].toInt(), w[i + 2].toInt(), w[i + 3].toInt()));
        result.empty_first_line.append(w[i + 4] == "1");
    }
    return result;
}

// Whether `frame` shows its line numbers: a gutter of its own colour along
// its left edge, with digits drawn in the numbers' grey.
bool ShowsLineNumbers(const QImage &shot, const QRect &frame)
{
    const QRect gutter = QRect(frame.topLeft(), QSize(30, frame.height())) & shot.rect();
    if (gutter.isEmpty() || shot.pixelColor(gutter.left() + 1, gutter.center().y()) != QColor("#eff2f3"))
        return false;
    int digits = 0;
    for (int y = gutter.top(); y <= gutter.bottom(); ++y) {
        for (int x = gutter.left(); x <= gutter.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            digits += qAbs(c.red() - 0x90) + qAbs(c.green() - 0x9a) + qAbs(c.blue() - 0x9d) < 20;
        }
    }
    return digits > 10;
}

TEST(ShellWindows, CodeBlocksFillThePageFromTheStartAndShowTheirLineNumbers)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString shot = Shots() + "/shellwindows-code-start.png";
    DriverRun run(display, shot);
    // The first page opens while the window still grows in.
    ASSERT_TRUE(run.SignInAsGuest());
    ASSERT_TRUE(run.SteadyGeometry("login_window").isValid());
    CodeFrames code;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(code = AskCodeFrames(run)).frames.isEmpty(); }, 10000));
    // Frames are refitted once a burst of width changes settles, and only
    // for a change of 10 or more: a last nudge of the column below that
    // leaves them a little off.
    const auto fitted = [](const CodeFrames &frames) {
        for (const QRect &frame : frames.frames) {
            if (qAbs(frame.width() - frames.editor_width) > 9)
                return false;
        }
        return true;
    };
    (void)QTest::qWaitFor([&] { return fitted(code = AskCodeFrames(run)); }, 10000);
    for (int i = 0; i < code.frames.size(); ++i) {
        EXPECT_NEAR(code.frames[i].width(), code.editor_width, 9) << "block " << i;
        EXPECT_FALSE(code.empty_first_line[i]) << "block " << i;
    }
    ASSERT_EQ(run.Ask("screenshot"), "saved");
    EXPECT_TRUE(ShowsLineNumbers(QImage(shot), code.frames.first()));
}

TEST(ShellWindows, TheLanguageBoxNamesACodeBlocksLanguageAndKeepsItsFenceAcrossARestart)
{
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString code = QStringLiteral("Cpp\nint x = 1;\nint y = 2;\n```");
    QString page;
    {
        DriverRun run(display, Shots() + "/shellwindows-language-box-first.png");
        page = TypeIntoNewPage(run, "");
        ASSERT_FALSE(page.isEmpty());
        // The code shortcut makes a C++ block.
        run.Key("ctrl+k");
        run.Type("int x = 1;");
        run.Key("Return");
        run.Type("int y = 2;");
        ASSERT_TRUE(run.Click("base_window_close"));
        ASSERT_TRUE(run.Finished());
    }
    ASSERT_TRUE(StoredContent(page).contains(code)) << StoredContent(page).toStdString();
    {
        DriverRun run(display, Shots() + "/shellwindows-language-box-second.png");
        ASSERT_TRUE(run.SignInAsGuest());
        ASSERT_TRUE(run.SteadyGeometry("login_window").isValid());
        ASSERT_TRUE(run.Open(page));
        CodeFrames frames;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (frames = AskCodeFrames(run)).frames.size() == 1; }, 10000));
        const QPoint inside = frames.frames.first().center();
        run.X({ "mousemove", "--window", run.LoginWindowId(), QString::number(inside.x()),
            QString::number(inside.y()), "click", "1" });
        EXPECT_TRUE(QTest::qWaitFor([&] { return run.Property("combo_code", "displayText") == "C/C++"; }, 5000))
            << run.Property("combo_code", "displayText").toStdString();
        // Choosing the language it has keeps the name its fence gives it.
        ASSERT_TRUE(run.ClickAnywhere("combo_code"));
        ASSERT_TRUE(run.ClickAnywhere("code_language_1"));
        ASSERT_TRUE(run.Click("base_window_close"));
        ASSERT_TRUE(run.Finished());
    }
    EXPECT_TRUE(StoredContent(page).contains(code)) << StoredContent(page).toStdString();
}
