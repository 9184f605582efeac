// The user's whole path through the real program and its real screens on an
// X server of its own, driven by real X events (xdotool): sign in as guest,
// add a notebook, a section and a page, type, add and open a second page,
// type more, close the window at once (saving when leaving the editor is
// off); start again in the same home: both texts are there. The driver tells
// where the screens' items are and which page is open. Each run leaves a
// picture of its window in the build directory.
#include <QDir>
#include <QImage>
#include <QRect>
#include <QProcess>
#include <QSet>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "privatedisplay.h"
#include "storedpage.h"
#include "testhome.h"
#include "windowmanagerclose.h"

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

    bool Running() const { return process_.state() == QProcess::Running; }

    // The top-level window's geometry; null when it does not exist.
    QRect Geometry(const QString &window)
    {
        const QStringList n = Ask("geometry " + window).split(' ');
        if (n.size() != 5)
            return QRect();
        return QRect(n[1].toInt(), n[2].toInt(), n[3].toInt(), n[4].toInt());
    }
    // The geometry once it has kept still (the main window grows in).
    QRect SteadyGeometry(const QString &window)
    {
        QRect last;
        QRect now;
        (void)QTest::qWaitFor(
            [&] {
                last = now;
                QTest::qWait(300);
                now = Geometry(window);
                return now.isValid() && now == last;
            },
            10000);
        return now;
    }
    QString WinId(const QString &window) { return Ask("winid " + window).section(' ', 1, 1); }
    QString Property(const QString &item, const QString &property)
    {
        return Ask(QStringLiteral("property %1 %2").arg(item, property)).section(' ', 2);
    }
    // Clicks the item in whichever window shows it.
    bool ClickAnywhere(const QString &name)
    {
        QString at;
        (void)QTest::qWaitFor(
            [&] {
                at = Ask("locate " + name);
                return at.startsWith(name + " in ");
            },
            10000);
        const QStringList w = at.split(' ');
        if (w.size() != 6)
            return false;
        Xdotool({ "mousemove", "--window", w[2], w[4], w[5], "click", "1" });
        QTest::qWait(300);
        return true;
    }
    void Key(const QString &keys) { Xdotool({ "key", keys }); }
    void X(const QStringList &args) { Xdotool(args); }
    QString LoginWindowId() const { return window_; }

private:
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
    const QString hints = display.Run("xprop", { "-display", display.name(), "-id", window, "WM_NORMAL_HINTS" });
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
    for (const QString &item : { "base_window_close", "add_section_bar", "markdown_flickable", "button_standalone" }) {
        const QString at = run.Where(item);
        ASSERT_FALSE(at.isNull()) << item.toStdString();
        EXPECT_LT(at.section(' ', 0, 0).toInt(), login.width()) << item.toStdString();
        EXPECT_LT(at.section(' ', 1, 1).toInt(), login.height()) << item.toStdString();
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
        ASSERT_TRUE(pennaro::test::SendWindowManagerClose(display.name(), standalone.toUInt()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return run.Geometry("standalone_window").isNull(); }, 10000));
        ASSERT_TRUE(run.Running());
        // The main window quits with the page saved.
        ASSERT_TRUE(pennaro::test::SendWindowManagerClose(display.name(), run.LoginWindowId().toUInt()));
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
    QTest::qWait(500);
    code = AskCodeFrames(run);
    for (int i = 0; i < code.frames.size(); ++i) {
        EXPECT_EQ(code.frames[i].width(), code.editor_width) << "block " << i;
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
