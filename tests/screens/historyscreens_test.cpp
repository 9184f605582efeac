// The page history window and the snapshot dialog on a signed-in guest with
// two pages open in the real main editor: the history's versions arrive as
// the sync server's patch chain, snapshots are in the snapshot ring. What a
// restore wrote is read from the database file. Runs at UTC+8
// (TZ=Asia/Shanghai, set by the test's registration).
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <future>
#include <memory>

#include "appmanager.h"
#include "appscreen.h"
#include "backup.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "historyentry.h"
#include "language.h"
#include "location.h"
#include "logcapture.h"
#include "notethread.h"
#include "notecontext.h"
#include "option.h"
#include "store/diff/diffhelper.h"
#include "store/diffwatcher.h"

namespace pennaro::test {
namespace {

// Shortcut to the application's note context, through which these tests switch pages, save, reach
// the diff watcher and the snapshot store, and open the snapshot dialog.
NoteContext *Context()
{
    return AppManager::GetInstance()->GetNoteContext();
}

// A null item gives the marker "<missing>", so a failed lookup shows up in an assertion's output
// as that text instead of crashing the test.
QString Text(QObject *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

class HistoryScreens : public testing::Test
{
protected:
    // Each test starts from a guest session with one course, one chapter and two saved pages, with
    // the main editor loaded and showing the first page.
    void SetUp() override
    {
        // The texts compared are the Chinese ones, whatever the machine's locale.
        AppManager::GetInstance()->GetLanguage()->setLanguage("chinese");
        ASSERT_TRUE(app.guestLogin());
        // Only the tests save: no save when the window loses the focus.
        AppManager::GetInstance()->GetOption()->setIsLoseFocusAutoSave(false);
        AppManager::GetInstance()->GetOption()->setNoActionAutoSaveInterval(0);
        // Both pages are saved right away so stored() has a known text for each, which later
        // checks compare against to show a restore did or did not touch a page.
        CourseManager *model = AppManager::GetInstance()->GetCourseManager();
        course = model->AddCourse("history-course");
        chapter = course->AddChapter("history-section");
        first = chapter->AddSection("page one");
        first->SetContent("page one now");
        first->Save(true);
        second = chapter->AddSection("page two");
        second->SetContent("page two now");
        second->Save(true);
        // On failure the assertion prints app.errorText(), which says why the main screen did not
        // load.
        main = app.loadContentPanel();
        ASSERT_TRUE(main) << app.errorText().toStdString();
        edit = main->find("edit_markdown");
        ASSERT_TRUE(edit);
        ASSERT_TRUE(open(first, "page one now"));
    }

    // Opens the page in the main editor; true once it shows `text`.
    bool open(Section *page, const QString &text)
    {
        // The switch does not finish within this call, so the wait polls for up to 15 s until the
        // editor both shows the text and is no longer read-only.
        Context()->changeSection(course->GetId(), chapter->GetId(), page->GetId());
        return QTest::qWaitFor(
            [&] { return editorText() == text && !edit->property("readOnly").toBool(); }, 15000);
    }
    // Trimmed as stored() is, so that editor and database texts compare alike whatever whitespace
    // surrounds them.
    QString editorText() const { return Text(edit).trimmed(); }
    // What the database holds for the page now, once every queued write has
    // run (a read beside a running write would make the write fail).
    static QString stored(Section *page)
    {
        // The promise is shared with the posted lambda, so it lives until the IO thread sets it.
        // The no-op task serves as a barrier: once it runs, the writes queued before it have run.
        // If posting fails, the read happens without waiting.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        if (silk::NoteThread::PostTask(silk::NoteThread::IO, FROM_HERE, [done] { done->set_value(); }))
            finished.wait();
        // Reads the page's row from the database file, not the in-memory Section.
        return AppScreen::storedPageContent(page->GetId()).trimmed();
    }
    // Saves the open page until the database holds `expected` (a page still
    // loading saves nothing); false when it never does.
    static bool savedAs(Section *page, const QString &expected)
    {
        // Each poll saves again, because a save while the page is still loading writes nothing.
        // The loop ends when the stored text matches, or gives up after 10 s.
        return QTest::qWaitFor(
            [&] {
                Context()->saveSectionContent();
                return stored(page) == expected;
            },
            10000);
    }

    // Loads the screens the tests use; its errorText() explains a failed load.
    AppScreen app;
    ScreenWindow *main = nullptr;
    QQuickItem *edit = nullptr;
    Course *course = nullptr;
    Chapter *chapter = nullptr;
    // The page open at the start of every test; its history and snapshots are the ones the tests
    // restore, while `second` is the page switched to when a restore must be refused.
    Section *first = nullptr;
    Section *second = nullptr;
};

// ---- History window -------------------------------------------------------------

class HistoryWindow : public HistoryScreens
{
protected:
    // The first page's history: three versions, oldest first.
    const QStringList versions = { "# Draft\n\nfirst", "# Draft\n\nfirst\n\nsecond 😀",
        "# Final\n\nfirst, edited\n\nsecond 😀\n\nthird" };

    // Builds the history as the sync server sends it: each entry carries the patch from the
    // previous version, starting from an empty text, so applying the patches in order rebuilds
    // every version. Entry i has time 1600000000000 + i * 60000, so the three versions are one
    // minute apart and the newest sorts first. The entries go to the diff watcher as the reply for
    // the first page.
    void arrive()
    {
        QStringList entries;
        QString before;
        for (int i = 0; i < versions.size(); ++i) {
            // For i = 0 `before` is empty, so patches[0] creates versions[0] from nothing;
            // patches[i] always leads from versions[i-1] to versions[i].
            patches << DiffHelper::makePatch(before, versions[i]);
            entries << HistoryEntry(1600000000000 + i * 60000, patches.last());
            before = versions[i];
        }
        Context()->diffWatcher()->onGetSectionDiffsReply(first->GetId(), entries);
    }

    // Opens the window with the editor's history button.
    bool openWindow()
    {
        // The click is retried for up to 10 s because the history button may not accept clicks
        // yet.
        if (!QTest::qWaitFor([this] { return main->click("button_history"); }, 10000))
            return false;
        // Null when no window of that name opened, which fails openWindow().
        window = app.opened("section_diffs_window");
        return window != nullptr;
    }
    int rows() const
    {
        return window->find("section_diffs_list")->property("count").toInt();
    }
    bool tipShown() const
    {
        return window->find("section_diffs_tip")->isVisible();
    }
    void close()
    {
        // The QPointer turns null once the window is deleted, which the wait uses to show that
        // closing destroys the window rather than hiding it.
        QPointer<QQuickWindow> gone(window->window());
        QMetaObject::invokeMethod(gone.data(), "clickClose");
        EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 5000));
    }

    QStringList patches;
    ScreenWindow *window = nullptr;
};

TEST_F(HistoryWindow, TheSecondRowFillsBothPanesAndRestoresExactlyItsText)
{
    arrive();
    ASSERT_TRUE(openWindow()) << app.errorText().toStdString();
    // With the newest first, rows 0, 1 and 2 hold versions[2], versions[1] and versions[0].
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(Text(window->find("section_diffs_name")), "page one");
    // The change pane stays empty until a row is chosen.
    EXPECT_EQ(Text(window->find("section_diffs_change")), "");

    // Newest first: the second row is the middle version.
    ASSERT_TRUE(window->click("section_diffs_row_1"));
    EXPECT_EQ(Text(window->find("section_diffs_content")), versions[1]);
    // The change pane shows the patch that led to this version: patches[1], from versions[0] to
    // versions[1].
    EXPECT_EQ(Text(window->find("section_diffs_change")), DiffHelper::readableDiff(patches[1]));
    EXPECT_EQ(window->find("section_diffs_row_1")->property("color").value<QColor>(), QColor("#0366d6"));
    // A short pause lets the selection's colour render before the screenshot.
    QTest::qWait(100);
    window->screenshot("history_window");

    ASSERT_TRUE(window->click("section_diffs_restore"));
    // The restore must write exactly versions[1], including the emoji, to the first page and
    // nothing to the second; no error tip shows for a restore into the page the history belongs
    // to.
    EXPECT_TRUE(savedAs(first, versions[1])) << stored(first).toStdString();
    EXPECT_EQ(stored(second), "page two now");
    EXPECT_FALSE(tipShown());

    // Another row refills both panes.
    ASSERT_TRUE(window->click("section_diffs_row_2"));
    // Row 2 is the oldest version, whose change is patches[0], made from an empty text.
    EXPECT_EQ(Text(window->find("section_diffs_content")), versions[0]);
    EXPECT_EQ(Text(window->find("section_diffs_change")), DiffHelper::readableDiff(patches[0]));
    // Collects log lines only from here on, so the check below sees the line written by this
    // close.
    LogCapture log;
    close();
    EXPECT_TRUE(log.contains("close section diffs window"));
}

TEST_F(HistoryWindow, AfterAPageSwitchRestoreChangesNeitherPageAndSaysSo)
{
    // Row 0 is chosen while the first page is open, then the editor moves to the second page. The
    // restore must then refuse, name the page the history belongs to in its tip, and leave both
    // the open editor and both stored pages as they were.
    arrive();
    ASSERT_TRUE(openWindow());
    ASSERT_TRUE(window->click("section_diffs_row_0"));
    ASSERT_TRUE(open(second, "page two now"));
    ASSERT_TRUE(window->click("section_diffs_restore"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return tipShown(); }, 3000));
    EXPECT_TRUE(Text(window->find("error_tip_text")).contains("page one"));
    QTest::qWait(300);
    window->screenshot("history_window_other_page");
    EXPECT_EQ(editorText(), "page two now");
    EXPECT_TRUE(savedAs(second, "page two now"));
    EXPECT_EQ(stored(first), "page one now");
}

// With rows listed but none chosen, the restore button shows no tip and writes nothing.
TEST_F(HistoryWindow, WithoutACurrentRowRestoreDoesNothing)
{
    arrive();
    ASSERT_TRUE(openWindow());
    ASSERT_EQ(rows(), 3);
    ASSERT_TRUE(window->click("section_diffs_restore"));
    QTest::qWait(300);
    EXPECT_FALSE(tipShown());
    EXPECT_EQ(editorText(), "page one now");
    EXPECT_TRUE(savedAs(first, "page one now"));
}

// No arrive() call, so the first page has no history entries: the list is empty and restore does
// nothing.
TEST_F(HistoryWindow, APageWithoutHistoryShowsAnEmptyList)
{
    ASSERT_TRUE(openWindow());
    EXPECT_EQ(rows(), 0);
    ASSERT_TRUE(window->click("section_diffs_restore"));
    QTest::qWait(200);
    EXPECT_FALSE(tipShown());
    EXPECT_EQ(editorText(), "page one now");
    window->screenshot("history_window_empty");
}

// ---- Snapshot dialog --------------------------------------------------------------

class SnapshotDialog : public HistoryScreens
{
protected:
    bool openDialog()
    {
        // Opens the dialog straight from the note context, without the history window.
        Context()->openSectionHistory();
        dialog = app.opened("section_snapshot_dialog");
        return dialog != nullptr;
    }
    int rows() const
    {
        return dialog->find("section_snapshot_list")->property("count").toInt();
    }
    // The row whose text is that of the snapshot (-1: none).
    int rowOf(const QString &text) const
    {
        // Rows are found by the text they hold, so the tests do not depend on where a snapshot
        // sorts among the page's snapshots.
        for (int i = 0; i < rows(); ++i) {
            QQuickItem *row = dialog->find("section_snapshot_row_" + QString::number(i));
            if (row && row->property("snapshot_text").toString() == text)
                return i;
        }
        return -1;
    }
    // Opens the dialog as a user does: the editor's history button, then
    // the history window's "历史快照".
    bool openDialogFromHistory()
    {
        if (!QTest::qWaitFor([this] { return main->click("button_history"); }, 10000))
            return false;
        history = app.opened("section_diffs_window");
        // False both when the history window did not open and when its snapshots button could not
        // be clicked.
        if (!history || !history->click("section_diffs_snapshots"))
            return false;
        dialog = app.opened("section_snapshot_dialog");
        return dialog != nullptr;
    }
    QList<QQuickWindow *> previews() const
    {
        // Every "view" click adds one preview window as a child of the dialog's window; counting
        // them shows how many are open.
        return dialog->window()->findChildren<QQuickWindow *>("section_snap_preview");
    }

    ScreenWindow *dialog = nullptr;
    ScreenWindow *history = nullptr;
};

TEST_F(SnapshotDialog, ShowsLocalTimeAndPreviewsCopyReadOnly)
{
    const QString snapshot = "# Snapshot\n\nkept\ttext";
    // The expected time text below is this timestamp shown in the UTC+8 zone the test runs in, to
    // the minute, wrapped in bold markup.
    ASSERT_TRUE(Context()->backup()->addSnapshot(first->GetId(), snapshot, 1600000000));
    ASSERT_TRUE(openDialog()) << app.errorText().toStdString();
    EXPECT_EQ(dialog->window()->title(), "历史快照");
    const int row = rowOf(snapshot);
    ASSERT_GE(row, 0);
    const QString n = QString::number(row);
    EXPECT_EQ(Text(dialog->find("section_snapshot_time_" + n)), "保存时间 <b>2020-09-13 20:26</b>");
    dialog->screenshot("snapshot_dialog");

    // Two views, two previews.
    ASSERT_TRUE(dialog->click("section_snapshot_view_" + n));
    ASSERT_TRUE(dialog->click("section_snapshot_view_" + n));
    ASSERT_TRUE(QTest::qWaitFor([this] { return previews().size() == 2; }, 5000));
    // Wraps the preview window so the helpers find items in it and take its screenshot.
    ScreenWindow preview(previews().first());
    ASSERT_TRUE(preview.ok());
    QQuickItem *text = preview.find("section_snap_preview_text");
    EXPECT_EQ(Text(text), snapshot);
    EXPECT_TRUE(text->property("readOnly").toBool());
    preview.screenshot("snapshot_preview");

    // Typing changes nothing; the right click's "复制" copies the selection.
    ASSERT_TRUE(preview.click("section_snap_preview_text"));
    // The key goes to a read-only text, so the snapshot's text must stay as it was.
    preview.keyClick(Qt::Key_X);
    EXPECT_EQ(Text(text), snapshot);
    // Selects characters 2 to 10 of "# Snapshot\n\nkept\ttext", which is the word "Snapshot".
    QMetaObject::invokeMethod(text, "select", Q_ARG(int, 2), Q_ARG(int, 10));
    // Emptied so the check below can only pass on what the copy action put there.
    QGuiApplication::clipboard()->clear();
    QPoint centre;
    ASSERT_TRUE(preview.centreOf("section_snap_preview_text", &centre));
    // The right click must open the menu without dropping the selection, checked on the next line.
    QTest::mouseClick(preview.window(), Qt::RightButton, Qt::NoModifier, centre);
    EXPECT_EQ(text->property("selectedText").toString(), "Snapshot");
    QObject *menu = preview.find<QObject>("section_snap_preview_menu");
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, 3000));
    QTest::qWait(100);
    ASSERT_TRUE(preview.click("section_snap_preview_copy"));
    // app.events() records each menu action triggered, which shows the copy came from the menu
    // item and not a key.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return app.events().contains("menu.trigger=section_snap_preview_copy"); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text() == "Snapshot"; }, 3000))
        << QGuiApplication::clipboard()->text().toStdString();

    // A closed preview is destroyed; the other stays.
    LogCapture log;
    QPointer<QQuickWindow> closed(previews().first());
    QCloseEvent close;
    // Sends the close event straight to the window, as a close from the window manager would, and
    // expects the window to be deleted within 5 s.
    QCoreApplication::sendEvent(closed.data(), &close);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 5000));
    EXPECT_TRUE(log.contains("onDestruction userinfo_setting_dialog"));
    // Only the closed preview goes; the other one stays open.
    EXPECT_EQ(previews().size(), 1);
}

TEST_F(SnapshotDialog, RestoreLoadsTheSnapshotAndCloses)
{
    // Restoring a snapshot of the open page puts its text into the editor and closes the dialog
    // itself; the later save must then store that text.
    ASSERT_TRUE(Context()->backup()->addSnapshot(first->GetId(), "restored from snapshot", 1600000000));
    ASSERT_TRUE(openDialog());
    const int row = rowOf("restored from snapshot");
    ASSERT_GE(row, 0);
    QPointer<QQuickWindow> gone(dialog->window());
    ASSERT_TRUE(dialog->click("section_snapshot_restore_" + QString::number(row)));
    EXPECT_TRUE(QTest::qWaitFor([this] { return editorText() == "restored from snapshot"; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 5000));
    EXPECT_TRUE(savedAs(first, "restored from snapshot"));
}

TEST_F(SnapshotDialog, TheServerTextKeptOverUnsavedEditsIsListedAndRestorable)
{
    edit->forceActiveFocus();
    edit->setProperty("cursorPosition", edit->property("length"));
    // Qt's key codes for letters and space equal the upper-case Unicode values, hence toUpper for
    // the key, while the text argument keeps the character as typed.
    for (const QChar c : QString(" typed"))
        SendKeyTo(edit, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    ASSERT_TRUE(QTest::qWaitFor([this] { return editorText() == "page one now typed"; }, 5000));
    // Another device's text arrives while the edit is unsaved.
    first->SetContent("from the server");
    // The server's text arrives while the typed text is unsaved; the editor must keep the typed
    // text, and the server's text must then show up in the dialog as a snapshot that can be
    // restored.
    Context()->onSectionSync(first);
    EXPECT_EQ(editorText(), "page one now typed");

    ASSERT_TRUE(openDialog());
    const int row = rowOf("from the server");
    ASSERT_GE(row, 0) << rows();
    ASSERT_TRUE(dialog->click("section_snapshot_restore_" + QString::number(row)));
    EXPECT_TRUE(QTest::qWaitFor([this] { return editorText() == "from the server"; }, 5000));
    EXPECT_TRUE(savedAs(first, "from the server"));
}

// A text the program kept aside is reached from the history window.
TEST_F(SnapshotDialog, TheHistoryWindowOpensItAndItsSnapshotRestores)
{
    // Goes the way a user does, through the history window's snapshots button, then restores from
    // the dialog it opens.
    ASSERT_TRUE(Context()->backup()->addSnapshot(first->GetId(), "kept aside", 1600000000));
    ASSERT_TRUE(openDialogFromHistory()) << app.errorText().toStdString();
    const int row = rowOf("kept aside");
    ASSERT_GE(row, 0) << rows();
    history->screenshot("history_window_snapshots_button");
    ASSERT_TRUE(dialog->click("section_snapshot_restore_" + QString::number(row)));
    EXPECT_TRUE(QTest::qWaitFor([this] { return editorText() == "kept aside"; }, 5000));
    EXPECT_TRUE(savedAs(first, "kept aside"));

    // Once another page is open, the window opens no dialog and says why.
    ASSERT_TRUE(open(second, "page two now"));
    // With the second page open, the history window still belongs to the first page, so its
    // snapshots button shows a tip naming that page instead of opening the dialog.
    ASSERT_TRUE(history->click("section_diffs_snapshots"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return history->find("section_diffs_tip")->isVisible(); }, 3000));
    EXPECT_TRUE(Text(history->find("error_tip_text")).contains("page one"));
}

TEST_F(SnapshotDialog, ASnapshotOfAnotherPageIsNotRestoredIntoTheOpenOne)
{
    // The dialog lists the first page's snapshots, but the editor moves to the second page before
    // the restore; the dialog's own tip must show and neither page may change.
    ASSERT_TRUE(Context()->backup()->addSnapshot(first->GetId(), "snapshot of page one", 1600000000));
    ASSERT_TRUE(openDialog());
    const int row = rowOf("snapshot of page one");
    ASSERT_GE(row, 0);
    ASSERT_TRUE(open(second, "page two now"));
    ASSERT_TRUE(dialog->click("section_snapshot_restore_" + QString::number(row)));
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog->find("section_snapshot_tip")->isVisible(); }, 3000));
    EXPECT_EQ(editorText(), "page two now");
    EXPECT_TRUE(savedAs(second, "page two now"));
    EXPECT_EQ(stored(first), "page one now");
}

TEST_F(SnapshotDialog, APageWithoutSnapshotsShowsAnEmptyList)
{
    // The second page never had a snapshot added, so its dialog lists no rows.
    ASSERT_TRUE(open(second, "page two now"));
    ASSERT_TRUE(openDialog());
    EXPECT_EQ(rows(), 0);
    dialog->screenshot("snapshot_dialog_empty");
}

} // namespace
} // namespace pennaro::test
