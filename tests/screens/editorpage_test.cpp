// The editor page in the content panel on a signed-in guest: the page
// controller binds its editor, pages load and save, the editor's keys, the
// find panel, the code popup and the context menu. Results are read from
// the database file, the clipboard, the script events and the screen.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "appmanager.h"
#include "appscreen.h"
#include "backup.h"
#include "snapinfo.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "notecontext.h"
#include "option.h"

namespace pennaro::test {
namespace {

// Every item below `item` in the visual tree (popups live in the overlay).
void CollectItems(QQuickItem *item, QList<QQuickItem *> *items)
{
    for (QQuickItem *child : item->childItems()) {
        items->append(child);
        CollectItems(child, items);
    }
}

void TypeText(QQuickItem *item, const QString &text)
{
    for (const QChar c : text)
        SendKeyTo(item, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// A fixture for one signed-in guest page. start() must succeed before any other member is used,
// because they dereference screen and edit, which stay null until start reaches them.
class EditorPage
{
public:
    // A guest with one page holding `content`, opened in the editor.
    bool start(const QString &content)
    {
        // start returns false at the first step that fails, so the members set before that step
        // are kept and the later ones stay null.
        if (!app.guestLogin())
            return false;
        CourseManager *model = AppManager::GetInstance()->GetCourseManager();
        // These names are checked later: the title reads "editor-page", and the page's own window
        // is titled "editor-course/editor-chapter/editor-page".
        course = model->AddCourse("editor-course");
        chapter = course->AddChapter("editor-chapter");
        page = chapter->AddSection("editor-page");
        // The content is set on the section before the panel loads, so the editor's first text
        // comes from it.
        page->SetContent(content);
        screen = app.loadContentPanel();
        if (!screen || !screen->ok())
            return false;
        // The editor is found by its object name. Every later text, focus and cursor call goes
        // through this item.
        edit = item("edit_markdown");
        if (!edit)
            return false;
        // Making the page current in the note context loads it. start then waits up to 15 s until
        // the editor has text and is not read-only. An empty page has no text to wait for, so for
        // one only read-only is checked.
        context()->changeSection(course->GetId(), chapter->GetId(), page->GetId());
        // A loaded machine may take a while.
        return QTest::qWaitFor(
            [&] { return (!text().isEmpty() || content.isEmpty()) && !edit->property("readOnly").toBool(); }, 15000);
    }

    // Static, so free functions such as NewestSnapshot can reach the note context without a
    // fixture.
    static NoteContext *context() { return AppManager::GetInstance()->GetNoteContext(); }
    QQuickItem *item(const QString &name) const { return screen->find(name); }
    QString text() const { return edit->property("text").toString(); }
    // The named item is expected to exist; the result is its "text" property as a string.
    QString textOf(const QString &name) const { return item(name)->property("text").toString(); }
    qreal real(const QString &name, const char *property) const
    {
        return item(name)->property(property).toReal();
    }
    // The caret at the end of the page, then the keys typed.
    // Types into whatever has the keyboard.
    void typeFocused(const QString &typed)
    {
        // The keys go to whatever holds focus, so while the find field has it, the typed text
        // lands there and not in the page.
        TypeText(focused(), typed);
    }
    // Focus and caret are forced first, so the keys append whatever had focus before. For example,
    // "first line" plus " and more" gives "first line and more".
    void typeAtEnd(const QString &typed)
    {
        edit->forceActiveFocus();
        edit->setProperty("cursorPosition", edit->property("length"));
        TypeText(edit, typed);
    }
    // A key to the item holding the keyboard in this window.
    QQuickItem *focused() const
    {
        // The window's active focus item if there is one; otherwise the chain of focus scopes is
        // walked down from the content item.
        QQuickItem *item = screen->window()->activeFocusItem();
        return item ? item : focusedIn(screen->window()->contentItem());
    }
    // Follows scopedFocusItem down from scope until an item has none, and returns that deepest
    // item. With no scoped focus at all, scope itself is returned.
    static QQuickItem *focusedIn(QQuickItem *scope)
    {
        QQuickItem *item = scope;
        while (item->scopedFocusItem())
            item = item->scopedFocusItem();
        return item;
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        SendKeyTo(focused(), key, modifiers);
    }
    // Recorded events are strings of the form name=value, as in "markdown.click.right=40#30" or
    // "popup.code.copy=" with an empty value.
    bool hasEvent(const QString &event) const { return app.events().contains(event); }
    // The visible item anywhere in the window whose "text" is `text`.
    QQuickItem *itemWithText(const QString &text) const
    {
        QList<QQuickItem *> items;
        CollectItems(screen->window()->contentItem(), &items);
        for (QQuickItem *found : items) {
            if (found->isVisible() && found->property("text").toString() == text
                && found->inherits("QQuickAbstractButton"))
                return found;
        }
        return nullptr;
    }
    void clickAt(QQuickItem *target)
    {
        const QPointF centre = target->mapToScene({ target->width() / 2, target->height() / 2 });
        QTest::mouseClick(screen->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Owns the login, the loaded screen and the recorded events. screen, and the course, chapter
    // and page pointers, are only set by start.
    AppScreen app;
    ScreenWindow *screen = nullptr;
    QQuickItem *edit = nullptr;
    Course *course = nullptr;
    Chapter *chapter = nullptr;
    Section *page = nullptr;
};

TEST(EditorPage, TheControllerBindsTheEditorLoadsThePageAndCtrlSSavesIt)
{
    EditorPage editor;
    ASSERT_TRUE(editor.start("first line")) << editor.app.errorText().toStdString();
    // With every automatic save on, unsaved changes are not shown.
    AppManager::GetInstance()->GetOption()->setIsLoseFocusAutoSave(false);
    // The page's content arrives in the editor unchanged, and the page becomes the note context's
    // current section.
    EXPECT_EQ(editor.text(), "first line");
    EXPECT_EQ(EditorPage::context()->getCurrentSectionId(), editor.page->GetId());
    EXPECT_EQ(editor.textOf("content_title"), "editor-page");

    editor.typeAtEnd(" and more");
    // Typing sets the editor's modified state, shown as "*" after the page title.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.textOf("content_title") == "editor-page*"; }, 3000));
    // The count is the editor text's length plus a suffix. "first line and more" is 19 characters,
    // so the label starts with "19".
    EXPECT_EQ(editor.textOf("word_count"), QString::number(editor.text().size()) + " 词");

    editor.key(Qt::Key_S, Qt::ControlModifier);
    // The stored copy gets a blank line appended: "first line and more" is stored as "first line
    // and more\n\n".
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AppScreen::storedPageContent(editor.page->GetId()) == "first line and more\n\n"; }, 5000))
        << AppScreen::storedPageContent(editor.page->GetId()).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.textOf("content_title") == "editor-page"; }, 3000));
    editor.screen->screenshot("editor_page");
}

// Ctrl+= and Ctrl+- change the column limit in steps of a tenth of the starting limit, with a
// floor.
TEST(EditorPage, WidthKeysMoveTheColumnLimitAndStopAt200)
{
    EditorPage editor;
    ASSERT_TRUE(editor.start("width"));
    // The editor has focus after start, so key() sends the width keys to it.
    EXPECT_TRUE(editor.edit->hasFocus());
    const qreal start = editor.real("markdown_root_object", "maxWidth");
    // The starting limit is taken as 700 units. Five Ctrl+= presses add 50 units, 10 each, giving
    // 750. Eighty Ctrl+- presses would take off 800 units, but the limit stops at 200 units.
    const qreal unit = start / 700;
    for (int i = 0; i < 5; ++i)
        editor.key(Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(editor.real("markdown_root_object", "maxWidth"), start + 50 * unit);
    for (int i = 0; i < 80; ++i)
        editor.key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(editor.real("markdown_root_object", "maxWidth"), 200 * unit);
    EXPECT_DOUBLE_EQ(editor.real("edit_panel", "width"), 200 * unit);
    // The width keys type nothing into the page.
    EXPECT_EQ(editor.text(), "width");
}

// On a wide page the column is the limit. On a narrow one it is the page width minus 140 units.
TEST(EditorPage, TheColumnIsTheLimitOnWidePagesAndThePageLess140OnNarrowOnes)
{
    EditorPage editor;
    ASSERT_TRUE(editor.start("columns"));
    QQuickItem *root = editor.item("markdown_root_object");
    const qreal limit = root->property("maxWidth").toReal();
    const qreal unit = limit / 700;
    struct Case
    {
        qreal page_width;
        qreal column;
    };
    // With the limit at 700 units: a page of 801 units gives the full 700. A page of 800 gives 800
    // - 140 = 660, which is the limit minus 40. A page of 500 gives 360.
    const Case cases[] = {
        { limit + 101 * unit, limit },
        { limit + 100 * unit, limit - 40 * unit },
        { 500 * unit, 360 * unit },
    };
    for (const Case &c : cases) {
        // setWidth takes whole pixels, so the page width is rounded, and the wait is for the root
        // item to reach that rounded width.
        editor.screen->window()->setWidth(qRound(c.page_width));
        ASSERT_TRUE(QTest::qWaitFor([&] { return qAbs(root->width() - qRound(c.page_width)) < 1; }, 3000));
        // The expected column is shifted by the same rounding, qRound(width) - width, that the
        // window width received.
        EXPECT_NEAR(editor.real("edit_panel", "width"), c.column + qRound(c.page_width) - c.page_width, 0.01)
            << "page width " << c.page_width;
    }
}

TEST(EditorPage, EscapeClosesTheFindPanelFirstThenAsksForReading)
{
    EditorPage editor;
    ASSERT_TRUE(editor.start("escape"));
    // Ctrl+F opens the find panel.
    editor.key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.item("panel_search")->isVisible(); }, 3000));
    // Focus is put back on the editor, so the first Escape reaches the editor while the panel is
    // still open. That Escape only closes the panel, and the editor keeps focus and stays
    // editable.
    editor.edit->forceActiveFocus();
    editor.key(Qt::Key_Escape);
    EXPECT_FALSE(editor.item("panel_search")->isVisible());
    EXPECT_TRUE(editor.edit->hasFocus());
    EXPECT_FALSE(editor.edit->property("readOnly").toBool());
    // Typing an appended "!" shows the editor is still editable after the first Escape.
    editor.typeAtEnd("!");
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.text() == "escape!"; }, 2000));
    // Without the panel the editor goes to reading: it gives up the focus.
    editor.key(Qt::Key_Escape);
    EXPECT_FALSE(editor.edit->hasFocus());
}

TEST(EditorPage, FindPanelCountsMovesClearsAndClosesKeepingItsText)
{
    EditorPage editor;
    ASSERT_TRUE(editor.start("alpha beta alpha gamma alpha"));
    editor.key(Qt::Key_F, Qt::ControlModifier);
    // Ctrl+F moves focus into the find field, so typeFocused types the search there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.item("search_text_input")->hasFocus(); }, 3000));
    editor.typeFocused("alpha");
    // The counter reads current/total. The page has three "alpha"s, so the first match shows
    // "1/3". Return steps to the next match, Shift+Return to the previous one, and the down button
    // to the next.
    EXPECT_EQ(editor.textOf("search_counter"), "1/3");
    editor.key(Qt::Key_Return);
    EXPECT_EQ(editor.textOf("search_counter"), "2/3");
    editor.key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(editor.textOf("search_counter"), "1/3");
    ASSERT_TRUE(editor.screen->click("search_button_down"));
    EXPECT_EQ(editor.textOf("search_counter"), "2/3");
    editor.screen->screenshot("find_panel");
    // At the top right of the edit column, a margin away from both edges.
    QQmlExpression margin(qmlContext(editor.edit), nullptr, "Theme.pixelRelative(10)");
    const qreal gap = margin.evaluate().toReal();
    QQuickItem *column = editor.item("edit_panel");
    QQuickItem *panel = editor.item("panel_search");
    // The panel's rectangle in the edit column's coordinates, so top and right can be compared
    // with the margin.
    const auto placed = [&] { return panel->mapRectToItem(column, QRectF(0, 0, panel->width(), panel->height())); };
    EXPECT_GT(gap, 0);
    // Once it has slid in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return qAbs(placed().top() - gap) < 0.5; }, 3000)) << placed().top();
    EXPECT_NEAR(column->width() - placed().right(), gap, 0.5);
    // This appends to the field, so the search becomes "alphazzz". With no match, the counter
    // shows a single space.
    editor.typeFocused("zzz");
    EXPECT_EQ(editor.textOf("search_counter"), " ");

    // Escape in the find field closes the panel, clears the field and returns focus to the editor.
    editor.key(Qt::Key_Escape);
    EXPECT_FALSE(editor.item("panel_search")->isVisible());
    EXPECT_EQ(editor.textOf("search_text_input"), "");
    EXPECT_TRUE(editor.edit->hasFocus());

    // Reopening starts from the cleared field. "beta" occurs once, so the counter reads "1/1".
    editor.key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.item("search_text_input")->hasFocus(); }, 3000));
    editor.typeFocused("beta");
    EXPECT_EQ(editor.textOf("search_counter"), "1/1");
    QTest::qWait(150);
    // The close button, unlike Escape, closes the panel without clearing the field, and focus
    // still returns to the editor.
    ASSERT_TRUE(editor.screen->click("search_button_close"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.item("panel_search")->isVisible(); }, 2000));
    EXPECT_EQ(editor.textOf("search_text_input"), "beta");
    EXPECT_TRUE(editor.edit->hasFocus());
}

// The first position whose code block the editor says has `language`.
int FramePositionOf(QQuickItem *edit, const QString &language)
{
    // Asks the editor once for each character position, from 0 to length - 1, so the cost grows
    // with the page length. Returns -1 when no position reports the language.
    const int length = edit->property("length").toInt();
    for (int position = 0; position < length; ++position) {
        // Declared inside the loop, so each position starts from an empty string.
        QString found;
        QMetaObject::invokeMethod(edit, "getFrameLanguage", Q_RETURN_ARG(QString, found), Q_ARG(int, position));
        if (found == language)
            return position;
    }
    return -1;
}

TEST(EditorPage, CodePopupShowsTheBlockLanguageChangesItAndCopies)
{
    EditorPage editor;
    // Three code blocks. The editor reports their languages as "C++", "Rust" and "Javacript",
    // which are the names looked up below.
    ASSERT_TRUE(editor.start("```c++\nint x;\n```\n\n```rust\nfn f() {}\n```\n\n```javacript\nlet y;\n```\n"));
    QQuickItem *popup = editor.item("popup_code");
    QQuickItem *combo = editor.item("combo_code");
    QQuickItem *format = editor.item("code_button_format");
    const int cpp = FramePositionOf(editor.edit, "C++");
    const int rust = FramePositionOf(editor.edit, "Rust");
    const int old_js = FramePositionOf(editor.edit, "Javacript");
    ASSERT_GE(cpp, 0);
    ASSERT_GE(rust, 0);
    ASSERT_GE(old_js, 0);
    // The caret in the block: the editor places the popup over it, its
    // buttons inside the block's width.
    editor.edit->setProperty("cursorPosition", cpp + 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 3000));
    // The popup records the start position of the block holding the caret.
    EXPECT_EQ(popup->property("frame_position").toInt(), cpp);
    // The block's "C++" shows in the list as "C/C++".
    EXPECT_EQ(combo->property("currentText").toString(), "C/C++");
    EXPECT_TRUE(format->isVisible());
    // The format button's left edge is not left of the popup's left edge.
    EXPECT_GE(format->mapToItem(popup, QPointF(0, 0)).x(), 0);
    editor.screen->screenshot("code_popup");

    // A language the list lacks shows as the block names it.
    popup->setProperty("frame_position", rust);
    EXPECT_EQ(combo->property("displayText").toString(), "Rust");
    // The old misspelled tag shows as JavaScript.
    popup->setProperty("frame_position", old_js);
    EXPECT_EQ(combo->property("currentText").toString(), "JavaScript");
    // The format button shows for C/C++ and hides for JavaScript.
    EXPECT_FALSE(format->isVisible());

    popup->setProperty("frame_position", cpp);
    // Events are cleared, so the language-change event checked below can only come from the key
    // presses that follow.
    editor.app.clearEvents();
    // Down from C/C++ to Python, as a user picks with the keyboard.
    combo->forceActiveFocus();
    // Five Down presses from C/C++ reach Python in the combo's list order.
    for (int i = 0; i < 5; ++i)
        SendKeyTo(combo, Qt::Key_Down);
    EXPECT_EQ(combo->property("currentText").toString(), "Python");
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.hasEvent("popup.code.change_language=Python"); }, 2000));
    EXPECT_FALSE(format->isVisible());
    QString language;
    // The choice is written back to the block: the editor now reports Python at the C++ block's
    // position.
    QMetaObject::invokeMethod(editor.edit, "getFrameLanguage", Q_RETURN_ARG(QString, language), Q_ARG(int, cpp));
    EXPECT_EQ(language, "Python");

    // The clipboard is cleared, so the wait below can only pass through the copy. The copy takes
    // the block body "int x;" of the popup's current block, and its event has an empty value.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(editor.screen->click("code_button_copy"));
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text().contains("int x;"); }, 2000));
    EXPECT_TRUE(editor.hasEvent("popup.code.copy="));
}

TEST(EditorPage, RightClickIsAnnouncedAndTheMenuAsAnExtensionOpensItCopiesMarkdown)
{
    EditorPage editor;
    ASSERT_TRUE(editor.start("**bold** words"));
    QQuickItem *area = editor.item("markdown_right_area");
    // A point in the right area's own coordinates, mapped to the scene for the window-level click.
    const QPoint at(40, 30);
    QTest::mouseClick(editor.screen->window(), Qt::RightButton, Qt::NoModifier,
        area->mapToScene(at).toPoint());
    // The event value is "x#y" in area coordinates, and the menu keeps the same point as start_x
    // and start_y.
    EXPECT_TRUE(editor.hasEvent("markdown.click.right=40#30"));
    // The menu is looked up by object name among the window's QObject children.
    QObject *menu = editor.screen->window()->findChild<QObject *>("editor_context_menu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->property("start_x").toInt(), 40);
    EXPECT_EQ(menu->property("start_y").toInt(), 30);
    // Nothing of ours opens it: only handlers of the event do.
    EXPECT_FALSE(menu->property("visible").toBool());

    // Opened directly, as a handler of the right-click event would open it.
    QMetaObject::invokeMethod(menu, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.item("context_menu_copy_markdown")->isVisible(); }, 3000));
    QTest::qWait(300);
    editor.screen->screenshot("context_menu");
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(editor.screen->click("context_menu_copy_markdown"));
    // Surrounding whitespace is ignored, so only the page's Markdown source has to match.
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text().trimmed() == "**bold** words"; }, 2000))
        << QGuiApplication::clipboard()->text().toStdString();
    // A successful copy is reported twice: as the copy result and as the menu item that was
    // triggered.
    EXPECT_TRUE(editor.hasEvent("editor.context_menu.copy_markdown=success"));
    EXPECT_TRUE(editor.hasEvent("menu.trigger=context_menu_copy_markdown"));
}

TEST(EditorPage, DragsOverThePageAreAnnounced)
{
    EditorPage editor;
    ASSERT_TRUE(editor.start("drop here"));
    QQuickWindow *window = editor.screen->window();
    // The MIME data lives on the stack. sendEvent delivers each event synchronously, so the data
    // outlives all three events.
    QMimeData data;
    data.setText("dropped words");
    const QPoint at(500, 300);
    // Enter at (500, 300) in window coordinates, then a move and a drop 5 pixels further. This
    // gives an entered event with no value and a dropped event carrying the dragged text.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    QDragMoveEvent move(at + QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(at + QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    EXPECT_TRUE(editor.hasEvent("drop.area.entered="));
    EXPECT_TRUE(editor.hasEvent("drop.area.dropped=dropped words"));

    // A fresh enter comes before the leave, so the leave follows an active drag and is reported as
    // exited.
    QDragEnterEvent again(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &again);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
    EXPECT_TRUE(editor.hasEvent("drop.area.exited="));
}

// The standalone window open now (none: null).
QQuickWindow *StandaloneWindow()
{
    // Top-level windows are matched by object name. qobject_cast returns null for a match that is
    // not a QQuickWindow.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == "standalone_window")
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

// The page's window opened by its button on the editor page, shown and
// filled with the page.
struct Standalone
{
    // A QPointer, so it turns null once the window is deleted. The tests use that to see Escape or
    // the close button delete the window.
    QPointer<QQuickWindow> window;
    QQuickItem *edit = nullptr;

    bool open(EditorPage &editor)
    {
        if (!editor.screen->click("button_standalone"))
            return false;
        // The assignment inside the predicate keeps the window found on the passing check.
        if (!QTest::qWaitFor([&] { return (window = StandaloneWindow()) != nullptr; }, 3000))
            return false;
        // Activated so that keys sent to its editor are delivered.
        window->requestActivate();
        edit = window->findChild<QQuickItem *>("standalone_edit_markdown");
        // The editor is read-only until the page has loaded; then the
        // caret goes to the start.
        return edit && QTest::qWaitForWindowExposed(window)
            && QTest::qWaitFor([&] { return !text().isEmpty() && !edit->property("readOnly").toBool(); }, 10000);
    }
    QString text() const { return edit->property("text").toString(); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Focus is forced before each key, because the main editor may hold it.
        edit->forceActiveFocus();
        SendKeyTo(edit, key, modifiers);
    }
    void type(const QString &typed)
    {
        edit->forceActiveFocus();
        // The caret is moved to the end, so the typed text is appended.
        edit->setProperty("cursorPosition", edit->property("length"));
        TypeText(edit, typed);
    }
};

TEST(StandalonePage, WrapKeysWrapTheSelectionAndKeepItSelected)
{
    EditorPage editor;
    ASSERT_TRUE(editor.start("word"));
    Standalone page;
    ASSERT_TRUE(page.open(editor)) << editor.app.errorText().toStdString();
    EXPECT_EQ(page.window->title(), "editor-course/editor-chapter/editor-page");
    // Made visible and focused, with a short wait, before its image is saved to the screenshot
    // directory.
    page.window->setProperty("visible", true);
    page.edit->forceActiveFocus();
    QTest::qWait(100);
    page.window->grabWindow().save(ScreenWindow::ScreenshotDirectory() + "/standalone_window.png");

    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        int start, end;
        QString wrapped;
        int selection_start, selection_end;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Case cases[] = {
        { Qt::Key_B, ctrl, "word", 0, 4, "**word**", 2, 6 },
        { Qt::Key_S, ctrl, "word", 0, 4, "~~word~~", 2, 6 },
        { Qt::Key_I, ctrl, "word", 0, 4, "*word*", 1, 5 },
        { Qt::Key_I, ctrl | Qt::ShiftModifier, "a.png", 0, 5, "![image](a.png)", 9, 14 },
        { Qt::Key_B, ctrl, "one two", 4, 7, "one **two**", 6, 9 },
        // No selection: the tokens go in at the caret, the caret between.
        { Qt::Key_B, ctrl, "word", 4, 4, "word****", 6, 6 },
        { Qt::Key_S, ctrl, "word", 0, 0, "~~~~word", 2, 2 },
        { Qt::Key_D, ctrl, "word", 0, 4, "word", 0, 4 },
    };
    for (const Case &c : cases) {
        // Each case starts from a cleared editor holding only its own text and selection.
        QMetaObject::invokeMethod(page.edit, "clear");
        QMetaObject::invokeMethod(page.edit, "insert", Q_ARG(int, 0), Q_ARG(QString, c.text));
        QMetaObject::invokeMethod(page.edit, "select", Q_ARG(int, c.start), Q_ARG(int, c.end));
        page.key(c.key, c.modifiers);
        EXPECT_EQ(page.text(), c.wrapped) << c.wrapped.toStdString();
        EXPECT_EQ(page.edit->property("selectionStart").toInt(), c.selection_start) << c.wrapped.toStdString();
        EXPECT_EQ(page.edit->property("selectionEnd").toInt(), c.selection_end) << c.wrapped.toStdString();
    }
}

TEST(StandalonePage, TypedTextIsSavedWhenEscapeDeletesTheWindowAndReopeningMakesANewOne)
{
    EditorPage editor;
    ASSERT_TRUE(editor.start("stand"));
    Standalone page;
    ASSERT_TRUE(page.open(editor));
    page.type(" alone");
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.text() == "stand alone"; }, 2000)) << page.text().toStdString();
    // Ctrl+S wraps; it does not save.
    QMetaObject::invokeMethod(page.edit, "select", Q_ARG(int, 6), Q_ARG(int, 11));
    page.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(page.text(), "stand ~~alone~~");
    // After a short wait the store still lacks "alone", so Ctrl+S has not saved.
    QTest::qWait(200);
    EXPECT_FALSE(AppScreen::storedPageContent(editor.page->GetId()).contains("alone"));
    // Escape deletes the window. The section in memory already holds the wrapped text with a blank
    // line appended before the stored copy catches up.
    page.key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.window.isNull(); }, 3000));
    EXPECT_EQ(editor.page->GetContent(), "stand ~~alone~~\n\n");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AppScreen::storedPageContent(editor.page->GetId()) == "stand ~~alone~~\n\n"; }, 5000))
        << AppScreen::storedPageContent(editor.page->GetId()).toStdString();

    // Reopening makes a new window, which loads the saved text.
    Standalone again;
    ASSERT_TRUE(again.open(editor));
    EXPECT_TRUE(again.text().contains("alone")) << again.text().toStdString();
    again.type(" again");
    // The close button deletes it too, saving first.
    QMetaObject::invokeMethod(again.window, "clickClose");
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.window.isNull(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AppScreen::storedPageContent(editor.page->GetId()) == "stand ~~alone~~ again\n\n"; }, 5000))
        << AppScreen::storedPageContent(editor.page->GetId()).toStdString();
}

// The page's newest snapshot in the ring (empty without one).
QString NewestSnapshot(qint64 page_id)
{
    Backup *backup = EditorPage::context()->backup();
    // Without a backup, an empty list, and so an empty string. The id is narrowed to int for the
    // call.
    const QList<SnapInfo *> snapshots = backup ? backup->getSnapshots(static_cast<int>(page_id)) : QList<SnapInfo *>();
    const QString text = snapshots.isEmpty() ? QString() : snapshots.first()->text();
    // The snapshot objects in the list are deleted here, after the text has been read.
    qDeleteAll(snapshots);
    return text;
}

// The page typed in the main editor and in its own window, in either order,
// with nothing saving but the window's close: the page holds both texts and
// the main editor shows it.
void TypeInBothEditors(bool main_first)
{
    EditorPage editor;
    ASSERT_TRUE(editor.start("shared"));
    // Nothing saves the main editor but its Ctrl+S.
    AppManager::GetInstance()->GetOption()->setIsLoseFocusAutoSave(false);
    AppManager::GetInstance()->GetOption()->setNoActionAutoSaveInterval(0);
    Standalone page;
    // main_first picks whether the main editor is typed into before the page's window opens or
    // after the window has been typed into.
    if (main_first)
        editor.typeAtEnd(" main");
    ASSERT_TRUE(page.open(editor));
    page.type(" side");
    if (!main_first)
        editor.typeAtEnd(" main");
    // Escape closes the window and saves it.
    page.key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.window.isNull(); }, 3000));
    const qint64 id = editor.page->GetId();
    // The two typed fragments must both be present, in any order.
    const auto both = [](const QString &text) { return text.contains(" main") && text.contains(" side"); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return both(AppScreen::storedPageContent(id)); }, 5000))
        << "main first " << main_first << ": " << AppScreen::storedPageContent(id).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return both(editor.text()); }, 5000))
        << "main first " << main_first << ": " << editor.text().toStdString();
    // A Ctrl+S in the main editor after the merge must not drop the window's text.
    editor.key(Qt::Key_S, Qt::ControlModifier);
    QTest::qWait(200);
    EXPECT_TRUE(both(AppScreen::storedPageContent(id))) << AppScreen::storedPageContent(id).toStdString();
}

// With the program's own settings (saved when idle and when the editor
// loses the keyboard) the title's "*" shows while typing is unsaved and goes
// with each save, Ctrl+S or idle.
TEST(EditorPage, TheUnsavedMarkFollowsTypingAndSaving)
{
    EditorPage editor;
    ASSERT_TRUE(editor.start("marked"));
    const QString title = editor.textOf("content_title");
    ASSERT_FALSE(title.endsWith("*"));
    // Waits up to 5 s for the title to be exactly the expected string.
    const auto titled = [&](const QString &expected) {
        return QTest::qWaitFor([&] { return editor.textOf("content_title") == expected; }, 5000);
    };
    editor.typeAtEnd(" typed");
    EXPECT_TRUE(titled(title + "*"));
    editor.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(titled(title));
    editor.typeAtEnd(" again");
    EXPECT_TRUE(titled(title + "*"));
    // The idle save (two seconds) clears it.
    EXPECT_TRUE(titled(title));
    // The stored page has both typings, in order.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AppScreen::storedPageContent(editor.page->GetId()).contains("marked typed again"); }, 5000))
        << AppScreen::storedPageContent(editor.page->GetId()).toStdString();
}

// A page pushed past what a page may hold (786,432 UTF-8 bytes) by typing:
// Ctrl+S stores nothing, the editor page says so and names the limit, the
// "*" stays, the text stays in the editor and is the newest snapshot.
// Shortened, it saves again and the notice goes.
TEST(EditorPage, APageTooLargeToStoreSaysSoAndKeepsTheTextAsASnapshot)
{
    // The limit is counted in bytes. All text built here is ASCII, so each character is one byte.
    const int limit = 786432;
    // Each paragraph is 199 "word " plus "word\n\n", which is 995 + 6 = 1001 characters.
    const QString paragraph = QString("word ").repeated(199) + "word\n\n";
    QString content;
    // 785 paragraphs give 785,785 characters. The rest, up to 786,422 (ten under the limit), is
    // filled with 637 'x's. The 20 typed characters then push the page to 786,442, past the limit.
    while (content.size() + paragraph.size() <= limit - 10)
        content += paragraph;
    content += QString(limit - 10 - content.size(), QChar('x'));
    EditorPage editor;
    ASSERT_TRUE(editor.start(content));
    const qint64 id = editor.page->GetId();
    const QString title = editor.textOf("content_title");
    const QString typed = " tail past the limit";
    editor.typeAtEnd(typed);
    editor.key(Qt::Key_S, Qt::ControlModifier);

    QQuickItem *notice = editor.item("page_not_stored_notice");
    ASSERT_TRUE(notice);
    EXPECT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, 10000));
    QString said = editor.textOf("page_not_stored_text");
    // Commas, spaces and no-break spaces are removed, so however the number is grouped it reads
    // "786432".
    said.remove(',').remove(' ').remove(QChar(0xa0));
    EXPECT_TRUE(said.contains("786432")) << said.toStdString();
    editor.screen->screenshot("editor_page_too_large");
    EXPECT_TRUE(editor.edit->property("modified").toBool());
    EXPECT_EQ(editor.textOf("content_title"), title + "*");
    EXPECT_TRUE(editor.text().endsWith("xx" + typed)) << editor.text().right(40).toStdString();
    EXPECT_TRUE(NewestSnapshot(id).trimmed().endsWith("xx" + typed)) << NewestSnapshot(id).right(40).toStdString();
    EXPECT_FALSE(AppScreen::storedPageContent(id).contains(typed));

    // Ctrl+A selects the whole page, and the typed "short" replaces it.
    editor.key(Qt::Key_A, Qt::ControlModifier);
    editor.typeFocused("short");
    editor.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return AppScreen::storedPageContent(id).trimmed() == "short"; }, 10000))
        << AppScreen::storedPageContent(id).left(40).toStdString();
    // A successful save hides the notice, clears modified and removes the "*" from the title.
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(editor.edit->property("modified").toBool());
    EXPECT_EQ(editor.textOf("content_title"), title);
}

TEST(StandalonePage, APageTypedInTheMainEditorThenInItsWindowLosesNeitherText)
{
    TypeInBothEditors(true);
}

TEST(StandalonePage, APageTypedInItsWindowThenInTheMainEditorLosesNeitherText)
{
    TypeInBothEditors(false);
}

} // namespace
} // namespace pennaro::test
