// The text edit item against Qt Quick's own TextEdit in one window: the same
// documents, keys and mouse give the same text, cursor, selection, size and
// pixels, apart from the documented departures (double click, selection kept
// on focus out, the bounding rectangle's widening).
#include "edititemhelpers.h"

#include <QImage>
#include <QQuickItem>
#include <QtTest/QTest>

#include <functional>

#include <gtest/gtest.h>

using editortest::QmlWindow;
using editortest::TestTextEdit;

namespace {

// Both items get the same properties; each has an empty cursor delegate, so
// neither draws a cursor of its own.
const char *const kWindow = R"(
Window { width: 840; height: 420; color: 'white'
  Component { id: noCursor; Item { width: 1 } }
  TextEdit { objectName: 'qt'; x: 10; y: 10; %1 }
  TestTextEdit { objectName: 'ours'; x: 430; y: 10; %1 }
})";

// One property string is put into both items through %1. A 400-pixel width with Wrap makes
// kParagraphs wrap, and persistentSelection keeps selections on focus out for both items.
const char *const kProperties
    = "width: 400; height: 400; wrapMode: TextEdit.Wrap; font.pixelSize: 15; font.family: 'DejaVu Sans';"
      " color: 'black'; selectionColor: '#3060c0'; selectedTextColor: 'white'; selectByMouse: true;"
      " persistentSelection: true; cursorDelegate: noCursor";

// The visible results of a script that must match between Qt's TextEdit and the tested item.
struct State
{
    QString text;
    int cursorPosition;
    int selectionStart;
    int selectionEnd;
    QString selectedText;
    int lineCount;
    qreal contentWidth;
    qreal contentHeight;
    QRectF cursorRectangle;
};

State stateOf(QQuickItem *item)
{
    // Reads every value through the property system, so the same code works for both item types.
    return { item->property("text").toString(), item->property("cursorPosition").toInt(),
        item->property("selectionStart").toInt(), item->property("selectionEnd").toInt(),
        item->property("selectedText").toString(), item->property("lineCount").toInt(),
        item->property("contentWidth").toReal(), item->property("contentHeight").toReal(),
        item->property("cursorRectangle").toRectF() };
}

// Qt's item gives the expected values. Sizes are compared as doubles and the cursor rectangle
// exactly.
void expectSame(const State &qt, const State &ours)
{
    EXPECT_EQ(ours.text, qt.text);
    EXPECT_EQ(ours.cursorPosition, qt.cursorPosition);
    EXPECT_EQ(ours.selectionStart, qt.selectionStart);
    EXPECT_EQ(ours.selectionEnd, qt.selectionEnd);
    EXPECT_EQ(ours.selectedText, qt.selectedText);
    EXPECT_EQ(ours.lineCount, qt.lineCount);
    EXPECT_DOUBLE_EQ(ours.contentWidth, qt.contentWidth);
    EXPECT_DOUBLE_EQ(ours.contentHeight, qt.contentHeight);
    EXPECT_EQ(ours.cursorRectangle, qt.cursorRectangle);
}

class AgainstQtTextEdit : public testing::Test
{
protected:
    void SetUp() override
    {
        // Puts the shared properties into both item declarations before loading the window.
        window_ = std::make_unique<QmlWindow>(QByteArray(kWindow).replace("%1", kProperties));
        ASSERT_TRUE(window_->ok()) << window_->errors().toStdString();
        qt_ = window_->find("qt");
        ours_ = window_->find<TestTextEdit>("ours");
        ASSERT_TRUE(qt_ && ours_);
    }

    // Runs the script on each item in turn, focused, and compares what the
    // two end with.
    void runOnBoth(const QString &text, const std::function<void(QQuickItem *)> &script)
    {
        // Index 0 is Qt's item and index 1 is ours. Qt's item runs first, and the text is set
        // again before each run so both start from the same document.
        State states[2];
        QQuickItem *items[2] = { qt_, ours_ };
        for (int i = 0; i < 2; ++i) {
            items[i]->setProperty("text", text);
            // Keys and mouse go to the window, so the item under test must hold active focus. The
            // short wait lets the focus change take effect.
            items[i]->forceActiveFocus();
            QTest::qWait(20);
            script(items[i]);
            states[i] = stateOf(items[i]);
        }
        expectSame(states[0], states[1]);
    }

    void keys(const QList<QPair<int, Qt::KeyboardModifiers>> &sequence)
    {
        for (const auto &key : sequence)
            QTest::keyClick(window_->window(), Qt::Key(key.first), key.second);
    }

    void type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window_->window(), *c);
    }

    // A point in item coordinates, sent to the window.
    QPoint at(QQuickItem *item, QPointF local) const { return item->mapToScene(local).toPoint(); }

    // The item's area of a grab of the window.
    QImage shotOf(const QImage &window, QQuickItem *item) const
    {
        // Maps the item's rectangle into scene coordinates, which are the grab's pixel
        // coordinates.
        const QRect area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
        // Converts to RGB32 so that pixel comparisons ignore alpha.
        return window.copy(area).convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<QmlWindow> window_;
    QQuickItem *qt_ = nullptr;
    TestTextEdit *ours_ = nullptr;
};

// A first paragraph long enough to wrap at 400 pixels, a short one, an empty one and a last one,
// so line and paragraph moves cross wrapped lines and empty blocks.
const QString kParagraphs = QStringLiteral(
    "The quick brown fox jumps over the lazy dog, and then it runs far away into the woods "
    "where nobody can find it again.\nSecond paragraph.\n\nFourth, after an empty one.");

TEST_F(AgainstQtTextEdit, TypingAndArrowKeys)
{
    runOnBoth(kParagraphs, [&](QQuickItem *) {
        // End then Down moves from the wrapped first line into the rest of the text. After typing,
        // the shifted moves build a selection from the caret.
        keys({ { Qt::Key_End, Qt::NoModifier }, { Qt::Key_Down, Qt::NoModifier } });
        type("typed ");
        keys({ { Qt::Key_Left, Qt::NoModifier }, { Qt::Key_Left, Qt::ShiftModifier },
            { Qt::Key_Left, Qt::ShiftModifier }, { Qt::Key_Up, Qt::ShiftModifier } });
    });
}

TEST_F(AgainstQtTextEdit, WordMovesAndLineEnds)
{
    runOnBoth(kParagraphs, [&](QQuickItem *) {
        // Word moves and shifted moves to line ends, including a combined Ctrl+Shift word move
        // backwards.
        keys({ { Qt::Key_Right, Qt::ControlModifier }, { Qt::Key_Right, Qt::ControlModifier },
            { Qt::Key_End, Qt::ShiftModifier }, { Qt::Key_Down, Qt::ShiftModifier },
            { Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier } });
    });
}

TEST_F(AgainstQtTextEdit, EditingReturnBackspaceUndo)
{
    runOnBoth(kParagraphs, [&](QQuickItem *) {
        // Splits a paragraph with Return, types, deletes two characters, undoes with Ctrl+Z and
        // deletes forward.
        keys({ { Qt::Key_Down, Qt::NoModifier }, { Qt::Key_End, Qt::NoModifier },
            { Qt::Key_Return, Qt::NoModifier } });
        type("new line");
        keys({ { Qt::Key_Backspace, Qt::NoModifier }, { Qt::Key_Backspace, Qt::NoModifier },
            { Qt::Key_Z, Qt::ControlModifier }, { Qt::Key_Delete, Qt::NoModifier } });
    });
}

TEST_F(AgainstQtTextEdit, SelectAllAndReplace)
{
    runOnBoth(kParagraphs, [&](QQuickItem *) {
        keys({ { Qt::Key_A, Qt::ControlModifier } });
        type("all new");
    });
}

TEST_F(AgainstQtTextEdit, ClickAndDragSelect)
{
    runOnBoth(kParagraphs, [&](QQuickItem *item) {
        // A click first places the caret. The drag then starts on the first line and ends lower
        // down, so the selection spans lines.
        QTest::mouseClick(window_->window(), Qt::LeftButton, Qt::NoModifier, at(item, { 60, 30 }));
        QTest::mousePress(window_->window(), Qt::LeftButton, Qt::NoModifier, at(item, { 30, 8 }));
        QTest::mouseMove(window_->window(), at(item, { 120, 12 }));
        QTest::mouseMove(window_->window(), at(item, { 200, 45 }));
        QTest::mouseRelease(window_->window(), Qt::LeftButton, Qt::NoModifier, at(item, { 200, 45 }));
    });
}

TEST_F(AgainstQtTextEdit, EmptyAndLongUnbrokenText)
{
    // An empty text checks the sizes and cursor rectangle of an empty document.
    runOnBoth(QString(), [&](QQuickItem *) {});
    // 300 characters with no break point, with End and Up on the unbroken text.
    runOnBoth(QString(300, QLatin1Char('w')), [&](QQuickItem *) {
        keys({ { Qt::Key_End, Qt::NoModifier }, { Qt::Key_Up, Qt::NoModifier } });
    });
}

// Glyph for glyph: at most a few pixels may differ, and by little.
void expectSamePixels(const QImage &qt, const QImage &ours)
{
    ASSERT_EQ(qt.size(), ours.size());
    int differing = 0;
    int inked = 0;
    // Inked counts the pixels of Qt's picture that are not pure white. A pixel differs when its
    // largest channel difference is over 24. For example, 5000 inked pixels allow at most 25 that
    // differ.
    for (int y = 0; y < qt.height(); ++y) {
        for (int x = 0; x < qt.width(); ++x) {
            const QRgb a = qt.pixel(x, y);
            const QRgb b = ours.pixel(x, y);
            inked += a != qRgb(255, 255, 255) ? 1 : 0;
            const int delta = qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
            differing += delta > 24 ? 1 : 0;
        }
    }
    // Requires more than 1000 inked pixels, so an empty picture cannot pass as a match.
    EXPECT_GT(inked, 1000) << "nothing drawn";
    EXPECT_LE(differing, inked / 200) << differing << " of " << inked << " inked pixels differ";
}

TEST_F(AgainstQtTextEdit, PixelsOfPlainParagraphs)
{
    for (QQuickItem *item : { qt_, static_cast<QQuickItem *>(ours_) })
        item->setProperty("text", kParagraphs);
    // Our item paints before the grab; one grab then holds both items, so they are compared from
    // the same frame.
    ASSERT_TRUE(ours_->repaintAndWait());
    const QImage shot = window_->window()->grabWindow();
    expectSamePixels(shotOf(shot, qt_), shotOf(shot, ours_));
}

TEST_F(AgainstQtTextEdit, PixelsOfASelectionAcrossLines)
{
    for (QQuickItem *item : { qt_, static_cast<QQuickItem *>(ours_) }) {
        item->setProperty("text", kParagraphs);
        // Selects characters 20 to 140, a range that runs over the wrapped first line into the
        // next paragraph.
        QMetaObject::invokeMethod(item, "select", Q_ARG(int, 20), Q_ARG(int, 140));
    }
    ASSERT_TRUE(ours_->repaintAndWait());
    const QImage shot = window_->window()->grabWindow();
    expectSamePixels(shotOf(shot, qt_), shotOf(shot, ours_));
}

TEST_F(AgainstQtTextEdit, PixelsOfDecoratedRichText)
{
    // Underline, strike-through, overline, background colour, a link and raised or lowered text,
    // each drawn by both items.
    const QString html = QStringLiteral(
        "<p>Plain <u>underlined words</u> then <s>struck out</s> and "
        "<span style=\"text-decoration: overline\">overlined</span>, "
        "<span style=\"background-color: #ffe080\">marked</span> and <b><u>bold underlined</u></b>.</p>"
        "<p><a href=\"https://example.org\">a link</a> with <sup>sup</sup> and <sub>sub</sub>.</p>");
    for (QQuickItem *item : { qt_, static_cast<QQuickItem *>(ours_) }) {
        item->setProperty("textFormat", 1); // RichText
        item->setProperty("text", html);
    }
    ASSERT_TRUE(ours_->repaintAndWait());
    const QImage shot = window_->window()->grabWindow();
    expectSamePixels(shotOf(shot, qt_), shotOf(shot, ours_));
}

} // namespace
