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

#include "driverrun.h"
#include "storedpage.h"
#include "testhome.h"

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
