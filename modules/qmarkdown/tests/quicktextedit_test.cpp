// The text edit item's own behaviour in a real window: its bounding
// rectangle, font rounding, edits at the document's end, read-only and focus
// changes, the cursor delegate, the frame ticker, and repaints when a
// picture arrives.
#include "edititemhelpers.h"
#include "heldimageprovider.h"
#include "logcapture.h"
#include "logicframe.h"
#include "quicktextdocument.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTextDocument>
#include <QtTest/QTest>
#include <private/qtextdocumentlayout_p.h>

#include <gtest/gtest.h>

using editortest::HeldProvider;
using editortest::QmlWindow;
using editortest::TestTextEdit;

namespace {

// %1 is replaced by each test's extra properties.
const char *const kPlainEdit = "Window { width: 400; height: 300\n"
                               "  TestTextEdit { objectName: 'edit'; width: 380; wrapMode: TextEdit.Wrap;"
                               " font.pixelSize: 14; %1 } }";

class EditItem : public testing::Test
{
protected:
    TestTextEdit *open(const char *properties = "", HeldProvider *provider = nullptr)
    {
        // Replaces any earlier window, destroying it and its item, so the cases of one test do not
        // share an item.
        window_ = std::make_unique<QmlWindow>(QByteArray(kPlainEdit).replace("%1", properties), provider);
        EXPECT_TRUE(window_->ok()) << window_->errors().toStdString();
        return window_->find<TestTextEdit>("edit");
    }

    std::unique_ptr<QmlWindow> window_;
};

TEST_F(EditItem, BoundingRectIsWidenedOnlyWithoutADelegate)
{
    // The expected widening of the bounding rectangle beyond contentWidth: 1 for empty text, 4 for
    // text, and none when a cursor delegate is set. Height always equals contentHeight.
    struct Case
    {
        const char *properties;
        const char *text;
        qreal extra;
    };
    const Case cases[] = {
        { "", "", 1 },
        { "", "some text", 4 },
        { "cursorVisible: true; cursorDelegate: Component { Item { width: 2 } }", "some text", 0 },
    };
    for (const Case &c : cases) {
        TestTextEdit *edit = open(c.properties);
        ASSERT_TRUE(edit);
        edit->setText(c.text);
        const QRectF bounds = edit->boundingRect();
        EXPECT_DOUBLE_EQ(bounds.width(), edit->contentWidth() + c.extra) << c.properties << " / " << c.text;
        EXPECT_DOUBLE_EQ(bounds.height(), edit->contentHeight());
    }
}

TEST_F(EditItem, FontIsRoundedToHalfPoints)
{
    TestTextEdit *edit = open();
    ASSERT_TRUE(edit);
    const struct
    {
        qreal set;
        qreal shown;
    } cases[] = { { 10.3, 10.5 }, { 10.2, 10.0 }, { 10.8, 11.0 }, { 9.75, 10.0 }, { 12, 12 } };
    for (const auto &c : cases) {
        QSignalSpy changed(edit, &QuickTextEdit::fontChanged);
        QFont font = edit->font();
        font.setPointSizeF(c.set);
        edit->setFont(font);
        // The signal fires once and carries the size as set, and font() reports the same unrounded
        // value. Only the document's default font is rounded.
        ASSERT_EQ(changed.count(), 1);
        EXPECT_DOUBLE_EQ(changed.first().first().value<QFont>().pointSizeF(), c.set);
        EXPECT_DOUBLE_EQ(edit->font().pointSizeF(), c.set);
        EXPECT_DOUBLE_EQ(edit->document()->defaultFont().pointSizeF(), c.shown) << c.set;
    }
}

TEST_F(EditItem, InsertAtTheCharacterCountIsIgnored)
{
    TestTextEdit *edit = open();
    ASSERT_TRUE(edit);
    edit->setText("abc");
    // characterCount also counts the final paragraph separator, so "abc" gives 4.
    const int count = edit->document()->characterCount();
    // Position 4 and position -1 are both ignored. Position 3, just after the last character,
    // appends.
    edit->insert(count, "X");
    EXPECT_EQ(edit->text(), "abc");
    edit->insert(-1, "X");
    EXPECT_EQ(edit->text(), "abc");
    edit->insert(count - 1, "X");
    EXPECT_EQ(edit->text(), "abcX");
}

TEST_F(EditItem, AutoTextInsertOfRichTextStaysRich)
{
    TestTextEdit *edit = open("textFormat: TextEdit.AutoText");
    ASSERT_TRUE(edit);
    // With AutoText, the first insert is taken as rich text, so the tags are parsed and only
    // "bold" remains as text.
    edit->insert(0, "<b>bold</b>");
    EXPECT_EQ(edit->getText(0, edit->length()), "bold");
    // A later insert that does not look like markup keeps the document rich: the formatted text is
    // still HTML and the bold weight survives.
    edit->insert(edit->length(), " and <plain");
    EXPECT_TRUE(edit->getFormattedText(0, edit->length()).contains("<html>"));
    EXPECT_TRUE(edit->text().contains("font-weight"));
}

TEST_F(EditItem, ReadOnlyMovesTheCursorToTheEndAndHidesIt)
{
    TestTextEdit *edit = open();
    ASSERT_TRUE(edit);
    edit->setText("hello\nworld");
    edit->forceActiveFocus();
    edit->setCursorPosition(2);
    ASSERT_TRUE(edit->isCursorVisible());
    QSignalSpy readOnly(edit, &QuickTextEdit::readOnlyChanged);
    QSignalSpy keyboard(edit, &QuickTextEdit::selectByKeyboardChanged);
    // Going read-only moves the cursor to the end, hides it, and stops accepting input methods. It
    // also turns keyboard selection off, which emits selectByKeyboardChanged once with false.
    edit->setReadOnly(true);
    EXPECT_EQ(edit->cursorPosition(), edit->length());
    EXPECT_FALSE(edit->isCursorVisible());
    EXPECT_FALSE(edit->flags() & QQuickItem::ItemAcceptsInputMethod);
    EXPECT_EQ(readOnly.count(), 1);
    ASSERT_EQ(keyboard.count(), 1);
    EXPECT_FALSE(keyboard.first().first().toBool());

    // Turning read-only off shows the cursor again, but only because the item still has focus.
    edit->setReadOnly(false);
    EXPECT_TRUE(edit->isCursorVisible()); // it still has focus
    EXPECT_TRUE(edit->flags() & QQuickItem::ItemAcceptsInputMethod);
}

TEST_F(EditItem, FocusOutKeepsTheSelectionAndFinishesEditing)
{
    window_ = std::make_unique<QmlWindow>("Window { width: 400; height: 300\n"
                                          "  TestTextEdit { objectName: 'edit'; width: 300 }\n"
                                          "  TextInput { objectName: 'other'; y: 100; width: 100 } }");
    ASSERT_TRUE(window_->ok()) << window_->errors().toStdString();
    auto *edit = window_->find<TestTextEdit>("edit");
    edit->setText("keep this selected");
    edit->forceActiveFocus();
    edit->select(5, 9);
    QSignalSpy finished(edit, &QuickTextEdit::editingFinished);
    QSignalSpy selection(edit, &QuickTextEdit::selectedTextChanged);
    // Moving focus to another item ends editing once and keeps the 5 to 9 selection, without any
    // selectedTextChanged.
    window_->find("other")->forceActiveFocus();
    ASSERT_FALSE(edit->hasActiveFocus());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(edit->selectedText(), "this");
    EXPECT_EQ(edit->selectionStart(), 5);
    EXPECT_EQ(edit->selectionEnd(), 9);
    EXPECT_EQ(selection.count(), 0);
}

TEST_F(EditItem, NonVisualCursorDelegateWarnsAndMakesNoCursor)
{
    pennaro::test::LogCapture log;
    // A delegate whose root is a QtObject rather than an item is refused with a warning, and no
    // child item is made.
    TestTextEdit *edit = open("cursorVisible: true; cursorDelegate: Component { QtObject {} }");
    ASSERT_TRUE(edit);
    EXPECT_TRUE(log.contains("does not support loading non-visual cursor delegates."));
    EXPECT_TRUE(edit->childItems().isEmpty());
}

TEST_F(EditItem, CursorDelegateFollowsTheCursor)
{
    TestTextEdit *edit = open("cursorDelegate: Component { Item { objectName: 'caret'; width: 2 } }");
    ASSERT_TRUE(edit);
    edit->setText("first line\nsecond line");
    edit->forceActiveFocus();
    auto *caret = edit->findChild<QQuickItem *>("caret");
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->parentItem(), edit);
    // "first line\n" is 11 characters, so position 15 falls on the second line. The caret must
    // therefore sit below y = 0, at the cursor rectangle's place and height.
    edit->setCursorPosition(15);
    const QRectF rect = edit->cursorRectangle();
    EXPECT_DOUBLE_EQ(caret->x(), rect.x());
    EXPECT_DOUBLE_EQ(caret->y(), rect.y());
    EXPECT_DOUBLE_EQ(caret->height(), rect.height());
    EXPECT_GT(caret->y(), 0);
}

TEST_F(EditItem, BlinkingCursorRepaintsNothing)
{
    // A 60 ms flash time gives several blink ticks within the 300 ms wait.
    QGuiApplication::styleHints()->setCursorFlashTime(60);
    TestTextEdit *edit = open("cursorDelegate: Component { Item { width: 2 } }");
    ASSERT_TRUE(edit);
    edit->setText("blink");
    edit->forceActiveFocus();
    ASSERT_TRUE(edit->repaintAndWait());
    const int passes = edit->passCount();
    QTest::qWait(300); // several blink ticks
    // Blinking moves only the delegate, so the item's own paint pass count stays the same. Typing,
    // by contrast, changes the text and leads to a new pass.
    EXPECT_EQ(edit->passCount(), passes);

    QTest::keyClick(window_->window(), 'x');
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->passCount() > passes; }));
}

TEST_F(EditItem, FrameTickerRunsFromCompletion)
{
    // An item built in C++ has not gone through QML completion, so it has no frame ticker.
    TestTextEdit made;
    EXPECT_EQ(made.logicFrame(), nullptr);

    TestTextEdit *edit = open();
    ASSERT_TRUE(edit);
    ASSERT_NE(edit->logicFrame(), nullptr);
    // After the window loads, the ticker has a 16 ms interval and has ticked at least once.
    EXPECT_EQ(edit->logicFrame()->interval(), 16);
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->logicFrame()->lastTick() > 0; }));
}

// A picture whose answer the test holds back, its size given: laying the
// page out does not need it, painting only looks it up, and it is requested
// after the pass. Its arrival changes nothing but the layout, which must
// repaint the item, in the item's own layout and in one installed later (the
// markdown editor installs its own).
class PictureArrival : public EditItem, public testing::WithParamInterface<bool>
{
};

TEST_P(PictureArrival, IsRequestedAfterPaintingAndRepaintsTheItem)
{
    auto *provider = new HeldProvider;
    TestTextEdit *edit = open("textFormat: TextEdit.RichText", provider);
    ASSERT_TRUE(edit);
    if (GetParam()) {
        // In the second case, a fresh layout replaces the first one. The document is registered as
        // its handler for image objects, so the new layout asks the document for picture sizes.
        auto *layout = new QTextDocumentLayout(edit->document());
        layout->registerHandler(QTextFormat::ImageObject, edit->document());
        edit->document()->setDocumentLayout(layout);
    }
    // Qt Quick's pixmap cache is per process: one name per case.
    edit->setText(QStringLiteral("<p>before <img src=\"image://held/%1\" width=\"20\" height=\"10\"> after</p>")
                      .arg(GetParam()));
    // The img tag gives the size, so the height is already right before the picture arrives and
    // must not change after it.
    const qreal height = edit->contentHeight();
    ASSERT_TRUE(edit->repaintAndWait());
    // Painting only looked the picture up. The request follows after the pass, and the next pass
    // still draws no picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider->requests() == 1; }));
    ASSERT_TRUE(edit->repaintAndWait());
    EXPECT_EQ(edit->lastPass().pictures, 0);

    const int passes = edit->passCount();
    // Releasing the held answer must lead to a new paint pass that draws one picture, without
    // another request.
    provider->response(0)->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->passCount() > passes; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->lastPass().pictures == 1; }));
    EXPECT_EQ(edit->contentHeight(), height);
    EXPECT_EQ(provider->requests(), 1);
}

// Runs the test once with the item's own layout and once with a layout installed later, named
// after each case.
INSTANTIATE_TEST_SUITE_P(Layouts, PictureArrival, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "LayoutInstalledLater" : "FirstLayout"; });

} // namespace
