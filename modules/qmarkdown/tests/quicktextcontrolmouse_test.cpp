// The text control's mouse, hover, link and focus handling, and the double
// click's word selection through the word segmenter.
#include <memory>
#include <string>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QHoverEvent>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>

#include <cppjieba/Jieba.hpp>
#include <gtest/gtest.h>

#include "controltesthelpers.h"
#include "jiebaholder.h"
#include "quicktextcontrol.h"
#include "quicktextwordsplitter.h"

using namespace editortest;

namespace {

// A splitter that cuts the block into words of the given UTF-16 lengths,
// the rest of the text as a last word.
QuickTextWordSplitter splitByLengths(std::vector<int> lengths)
{
    // The lambda copies lengths, so the splitter outlives the vector it was built from. For
    // example, {2, 2, 1, 2} on "abcdefg" yields "ab", "cd", "e", "fg", and {1, 2, 1} on "a" +
    // emoji + "b" keeps the emoji whole, because it is two UTF-16 units.
    return [lengths](const std::string &utf8) {
        // The splitter receives UTF-8 bytes. Converting them back to QString is what lets lengths
        // count UTF-16 units rather than bytes.
        const QString text = QString::fromUtf8(utf8.data(), int(utf8.size()));
        std::vector<std::string> words;
        int at = 0;
        for (int length : lengths) {
            words.push_back(text.mid(at, length).toStdString());
            at += length;
        }
        // Only a non-empty remainder becomes a last word.
        if (at < text.size())
            words.push_back(text.mid(at).toStdString());
        return words;
    };
}

struct Mouse : ::testing::Test
{
    Mouse()
    {
        pinStyleHints();
        doc.setTextWidth(600);
    }
    // The splitter is set through a free function, so it is process-wide. Clearing it here keeps
    // one test's splitter out of the next test.
    ~Mouse() override { setWordSplitterForTesting(nullptr); }

    void focus(QEvent::Type type)
    {
        QFocusEvent event(type, Qt::OtherFocusReason);
        control.processEvent(&event, QPointF());
    }
    // Press and release are 10 ms apart. Callers give time so that clicks fall inside or outside a
    // multi-click sequence: 1100 after a double click at 1000 counts as a third click, while 5000
    // starts fresh.
    void click(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier, ulong time = 0)
    {
        mouse(control, QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers, time);
        mouse(control, QEvent::MouseButtonRelease, at, Qt::LeftButton, modifiers, time + 10);
    }
    void hover(QEvent::Type type, QPointF at)
    {
        QHoverEvent event(type, at, at);
        // The offset is zero, so the hover position is used as given.
        control.processEvent(&event, QPointF());
    }

    QTextDocument doc;
    QuickTextControl control { &doc };
};

} // namespace

TEST(SegmenterWordAt, PicksTheWordHoldingTheOffset)
{
    // The words cover [0,2), [2,4), [4,5) and [5,7). An offset on a boundary belongs to the
    // earlier word, so 2 gives (0,2) and 4 gives (2,4). An offset past the end, such as 8, finds
    // nothing.
    const std::vector<std::string> words { "ab", "cd", "e", "fg" };
    struct Case { int offset; bool found; int start; int end; };
    const Case cases[] = {
        { 0, true, 0, 2 }, { 2, true, 0, 2 }, { 3, true, 2, 4 }, { 4, true, 2, 4 },
        { 5, true, 4, 5 }, { 7, true, 5, 7 }, { 8, false, 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        // start and end are reset to -1 for every case. Expecting -1 when nothing is found checks
        // that a miss leaves both outputs unwritten.
        int start = -1;
        int end = -1;
        EXPECT_EQ(segmenterWordAt(words, c.offset, &start, &end), c.found);
        const std::pair<int, int> expected = c.found ? std::make_pair(c.start, c.end) : std::make_pair(-1, -1);
        EXPECT_EQ(std::make_pair(start, end), expected);
    }
    int start = -1;
    int end = -1;
    EXPECT_FALSE(segmenterWordAt({}, 0, &start, &end));
    // Even though "ab" would start at 0, a leading empty word makes offset 0 a miss.
    EXPECT_FALSE(segmenterWordAt({ "", "ab" }, 0, &start, &end)) << "an empty word holds nothing";
    EXPECT_FALSE(segmenterWordAt({ "a", "\xff\xfe", "b" }, 2, &start, &end)) << "bytes that are not UTF-8";
    // Lengths count UTF-16 units: the emoji is two.
    EXPECT_TRUE(segmenterWordAt({ "a", "\xF0\x9F\x98\x80", "b" }, 3, &start, &end));
    // "a" is [0,1), the emoji [1,3) and "b" [3,4). Offset 3 is a boundary, so the earlier word
    // (1,3) wins.
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(1, 3));
}

TEST_F(Mouse, DoubleClickSelectsTheSegmenterWord)
{
    // The splitter cuts "abcdefg" into ab, cd, e, fg. A double click at 3 selects "cd" as (2,4)
    // and leaves the cursor at the word's end, 4.
    setWordSplitterForTesting(splitByLengths({ 2, 2, 1, 2 }));
    control.setPlainText(QStringLiteral("abcdefg"));
    doubleClick(control, pointAt(control, 3));
    EXPECT_EQ(selection(control), qMakePair(2, 4));
    EXPECT_EQ(control.textCursor().position(), 4);

    // On the boundary of the first two words: the earlier one.
    doubleClick(control, pointAt(control, 2), 5000);
    // The second double click, at 5000, is far from the first in time, so it is not read as a
    // triple click. Position 2 is the ab|cd boundary, so the earlier word wins.
    EXPECT_EQ(selection(control), qMakePair(0, 2));
}

TEST_F(Mouse, DoubleClickOnASurrogatePairWord)
{
    setWordSplitterForTesting(splitByLengths({ 1, 2, 1 }));
    control.setPlainText(QStringLiteral("a\U0001F600b"));
    doubleClick(control, pointAt(control, 1, 0.75));
    // The selection takes both surrogate units of the emoji, 1..3, never half of the pair.
    EXPECT_EQ(selection(control), qMakePair(1, 3));
}

TEST_F(Mouse, DoubleClickOnAnEmptyLineSelectsAndReportsNothing)
{
    setWordSplitterForTesting(splitByLengths({ 1 }));
    control.setPlainText(QStringLiteral("abc\n\ndef"));
    // Position 4 is the empty middle block of "abc\n\ndef".
    const QPointF at = pointAt(control, 4);
    pressTwice(control, at, 1000);
    // The spies are created after the two presses, so they count only what the double click itself
    // causes. The test expects no selection, no cursor move and no signals.
    QSignalSpy selectionChanged(&control, &QuickTextControl::selectionChanged);
    QSignalSpy moved(&control, &QuickTextControl::cursorPositionChanged);
    QSignalSpy rect(&control, &QuickTextControl::cursorRectangleChanged);
    mouse(control, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::NoModifier, 1000);
    EXPECT_FALSE(control.textCursor().hasSelection());
    EXPECT_EQ(control.textCursor().position(), 4);
    EXPECT_EQ(selectionChanged.count(), 0);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(rect.count(), 0);
}

// The segmenter loads only when an extension asks for it; until then the
// document's own word boundaries choose the word.
TEST_F(Mouse, DoubleClickWithoutSegmenterSelectsTheDocumentWord)
{
    // GetJieba() is process-wide, and this test needs it still empty. That holds only when each
    // test runs in its own process.
    ASSERT_EQ(GetJieba().get(), nullptr) << "each case runs in its own process";
    control.setPlainText(QStringLiteral("hello brave world"));
    const QPointF at = pointAt(control, 8);
    pressTwice(control, at, 1000);
    QSignalSpy selectionChanged(&control, &QuickTextControl::selectionChanged);
    QSignalSpy moved(&control, &QuickTextControl::cursorPositionChanged);
    QSignalSpy rect(&control, &QuickTextControl::cursorRectangleChanged);
    mouse(control, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::NoModifier, 1000);
    // Without a segmenter, the document's word boundaries pick "brave", which is 6..11 in "hello
    // brave world".
    EXPECT_EQ(selection(control), qMakePair(6, 11));
    EXPECT_GE(selectionChanged.count(), 1);
    EXPECT_GE(moved.count(), 1);
    EXPECT_GE(rect.count(), 1);
}

namespace {

// The text is UTF-16, and words holds the expected [start, end) spans as UTF-16 offsets into that
// text.
struct SegmenterSentence
{
    const char16_t *text;
    std::vector<std::pair<int, int>> words;
};

// Generated by tests/tools/segmenter_words.py (python3-jieba on the
// segmenter's own dictionary).
const SegmenterSentence kSegmenterSentences[] = {
    { u"我来到北京清华大学", { { 0, 1 }, { 1, 3 }, { 3, 5 }, { 5, 9 } } },
    { u"他来到了网易杭研大厦", { { 0, 1 }, { 1, 3 }, { 3, 4 }, { 4, 6 }, { 6, 8 }, { 8, 10 } } },
    { u"小明硕士毕业于中国科学院计算所", { { 0, 2 }, { 2, 4 }, { 4, 6 }, { 6, 7 }, { 7, 12 }, { 12, 15 } } },
    { u"今天天气很好，我们去公园散步吧。", { { 0, 4 }, { 4, 5 }, { 5, 6 }, { 6, 7 }, { 7, 9 }, { 9, 10 }, { 10, 12 }, { 12, 14 }, { 14, 15 }, { 15, 16 } } },
    { u"深度学习 model 训练需要GPU", { { 0, 2 }, { 2, 4 }, { 4, 5 }, { 5, 10 }, { 10, 11 }, { 11, 13 }, { 13, 15 }, { 15, 18 } } },
};

} // namespace

TEST_F(Mouse, DoubleClickSelectsWordsOfTheRealSegmenter)
{
    const std::string dir = PENNARO_JIEBA_DICT_DIR;
    // The real segmenter is loaded from the build's dictionary directory into the same
    // process-wide holder.
    ASSERT_TRUE(GetJieba().set(std::make_unique<cppjieba::Jieba>(dir + "/jieba.dict.utf8",
        dir + "/hmm_model.utf8", dir + "/user.dict.utf8", dir + "/idf.utf8", dir + "/stop_words.utf8")));
    // Each double click is 2000 later than the one before, so no two clicks combine into a triple
    // click.
    ulong time = 1000;
    for (const SegmenterSentence &sentence : kSegmenterSentences) {
        const QString text = QString::fromUtf16(sentence.text);
        SCOPED_TRACE(text.toStdString());
        // A line before it: the block's own offsets count, not the document's.
        control.setPlainText(QStringLiteral("x\n") + text);
        for (const auto &[start, end] : sentence.words) {
            // The right half of the word's last character: the offset is its end.
            doubleClick(control, pointAt(control, 2 + end - 1, 0.75), time += 2000);
            // The "x\n" prefix takes 2 positions. For example, the first span {0, 1} is clicked at
            // document position 2 and expected as (2, 3).
            EXPECT_EQ(selection(control), qMakePair(2 + start, 2 + end));
        }
    }
}

TEST_F(Mouse, DragAfterDoubleClickExtendsByDocumentWords)
{
    // Segmenter words "abc de" and "fgh ijk"; document words abc, defgh, ijk.
    setWordSplitterForTesting(splitByLengths({ 6 }));
    control.setPlainText(QStringLiteral("abc defgh ijk"));
    const QPointF at = pointAt(control, 2);
    pressTwice(control, at, 1000);
    mouse(control, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::NoModifier, 1000);
    ASSERT_EQ(selection(control), qMakePair(0, 6));
    // Dragging after a double click extends by document words. Position 11 lies in "ijk" [10,13),
    // so the cursor goes to 13 while the anchor stays at the start of the double-click word, 0.
    mouse(control, QEvent::MouseMove, pointAt(control, 11));
    EXPECT_EQ(control.textCursor().anchor(), 0);
    EXPECT_EQ(control.textCursor().position(), 13);
    // Back inside the double-click word: the word again.
    mouse(control, QEvent::MouseMove, pointAt(control, 3));
    // Returning inside the original segmenter word gives that word's own span back, not a document
    // word.
    EXPECT_EQ(selection(control), qMakePair(0, 6));
    mouse(control, QEvent::MouseButtonRelease, pointAt(control, 3));

    // Leftwards from the second segmenter word.
    const QPointF second = pointAt(control, 11);
    mouse(control, QEvent::MouseButtonPress, second, Qt::LeftButton, Qt::NoModifier, 5000);
    mouse(control, QEvent::MouseButtonDblClick, second, Qt::LeftButton, Qt::NoModifier, 5000);
    // A press followed directly by a double-click event at 5000 selects the second segmenter word,
    // "fgh ijk", as 6..13.
    ASSERT_EQ(selection(control), qMakePair(6, 13));
    mouse(control, QEvent::MouseMove, pointAt(control, 1));
    // When dragging left, the anchor moves to the far end of the original word (13), and the
    // cursor goes to the start of document word "abc" (0).
    EXPECT_EQ(control.textCursor().anchor(), 13);
    EXPECT_EQ(control.textCursor().position(), 0);
}

TEST_F(Mouse, TripleClickSelectsTheBlockAndAFourthClickIsPlain)
{
    setWordSplitterForTesting(splitByLengths({ 5 }));
    control.setPlainText(QStringLiteral("first line\nsecond"));
    const QPointF at = pointAt(control, 2);
    doubleClick(control, at, 1000);
    ASSERT_EQ(selection(control), qMakePair(0, 5));
    // The third click is 3 pixels to the right and 100 ms later, so it still counts as part of the
    // same click sequence.
    const QPointF near = at + QPointF(3, 0);
    click(near, Qt::NoModifier, 1100);
    // The block "first line" is 0..10, and its separator makes the end 11.
    EXPECT_EQ(selection(control), qMakePair(0, 11)) << "the block with its separator";
    click(near, Qt::NoModifier, 1200);
    EXPECT_FALSE(control.textCursor().hasSelection());

    // Too late or too far is an ordinary press.
    doubleClick(control, at, 3000);
    // The test expects a click 400 ms after the double click, or one 10 pixels away (below), to be
    // an ordinary press that selects nothing.
    click(at, Qt::NoModifier, 3000 + 400);
    EXPECT_FALSE(control.textCursor().hasSelection());
    doubleClick(control, at, 5000);
    click(at + QPointF(10, 0), Qt::NoModifier, 5100);
    EXPECT_FALSE(control.textCursor().hasSelection());
}

TEST_F(Mouse, DragAfterTripleClickExtendsByBlocks)
{
    setWordSplitterForTesting(splitByLengths({ 5 }));
    // Offsets: "first" is 0..5 with its separator at 5, "second" is 6..12 with its separator at
    // 12, and "third" is 13..18.
    control.setPlainText(QStringLiteral("first\nsecond\nthird"));
    const QPointF at = pointAt(control, 8);
    doubleClick(control, at, 1000);
    // This press is the third click of the sequence and selects the whole block "second" with its
    // separator, 6..13.
    mouse(control, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier, 1100);
    ASSERT_EQ(selection(control), qMakePair(6, 13));
    mouse(control, QEvent::MouseMove, pointAt(control, 15));
    EXPECT_EQ(control.textCursor().anchor(), 6);
    // Dragging into "third", the last block, extends to its end at 18, because that block has no
    // separator.
    EXPECT_EQ(control.textCursor().position(), 18);
    mouse(control, QEvent::MouseMove, pointAt(control, 2));
    // Dragging above the block moves the anchor to the block's far end (13), so the tripled block
    // stays fully selected while the cursor goes to 0.
    EXPECT_EQ(control.textCursor().anchor(), 13);
    EXPECT_EQ(control.textCursor().position(), 0);
}

TEST_F(Mouse, ShiftClickExtends)
{
    setWordSplitterForTesting(splitByLengths({ 5, 1, 5, 1 }));
    control.setPlainText(QStringLiteral("hello world foo"));
    click(pointAt(control, 2));
    // A shift click keeps the anchor at 2 from the earlier click and moves the cursor to 8.
    click(pointAt(control, 8), Qt::ShiftModifier, 100);
    EXPECT_EQ(control.textCursor().anchor(), 2);
    EXPECT_EQ(control.textCursor().position(), 8);

    // After a double click, by words.
    doubleClick(control, pointAt(control, 2), 5000);
    ASSERT_EQ(selection(control), qMakePair(0, 5));
    // The words are hello, space, world, space, foo. After a double click on "hello", a shift
    // click at 13 lies in "foo" [12,15), so the selection grows to the word's end, 15.
    click(pointAt(control, 13), Qt::ShiftModifier, 8000);
    EXPECT_EQ(control.textCursor().anchor(), 0);
    EXPECT_EQ(control.textCursor().position(), 15);
}

TEST_F(Mouse, PlainDragSelects)
{
    control.setPlainText(QStringLiteral("hello world"));
    mouse(control, QEvent::MouseButtonPress, pointAt(control, 1));
    // The spy is created after the press, so it counts only changes made by the drag.
    QSignalSpy selectionChanged(&control, &QuickTextControl::selectionChanged);
    mouse(control, QEvent::MouseMove, pointAt(control, 7));
    mouse(control, QEvent::MouseButtonRelease, pointAt(control, 7));
    EXPECT_EQ(selection(control), qMakePair(1, 7));
    EXPECT_GE(selectionChanged.count(), 1);

    // Without mouse selection a drag moves nothing.
    control.setTextInteractionFlags(Qt::TextEditable);
    mouse(control, QEvent::MouseButtonPress, pointAt(control, 2));
    mouse(control, QEvent::MouseMove, pointAt(control, 9));
    EXPECT_FALSE(control.textCursor().hasSelection());
    EXPECT_EQ(control.textCursor().position(), 2);
}

TEST_F(Mouse, LinkHover)
{
    control.setHtml(QStringLiteral("<p><a href=\"u1\">link</a> plain</p>"));
    QSignalSpy hovered(&control, &QuickTextControl::linkHovered);
    hover(QEvent::HoverEnter, pointAt(control, 1));
    hover(QEvent::HoverMove, pointAt(control, 2));
    // The enter at 1 and the move at 2 are both on the same link, so only one signal fires. The
    // signal is sent only when the hovered link changes.
    ASSERT_EQ(hovered.count(), 1);
    EXPECT_EQ(hovered.at(0).at(0).toString(), QStringLiteral("u1"));
    EXPECT_EQ(control.hoveredLink(), QStringLiteral("u1"));
    hover(QEvent::HoverMove, pointAt(control, 7));
    ASSERT_EQ(hovered.count(), 2);
    // Moving onto plain text reports the empty string.
    EXPECT_EQ(hovered.at(1).at(0).toString(), QString());
    hover(QEvent::HoverMove, pointAt(control, 1));
    hover(QEvent::HoverLeave, pointAt(control, 1));
    // Returning to the link adds one signal, and leaving adds one more with an empty link, giving
    // 4 in total.
    ASSERT_EQ(hovered.count(), 4);
    EXPECT_EQ(control.hoveredLink(), QString());
}

TEST_F(Mouse, LinkActivationWidensOverFragmentsOfTheSameLink)
{
    control.setTextInteractionFlags(Qt::TextEditorInteraction | Qt::LinksAccessibleByMouse);
    // Positions: "x " is 0..2, the link "li" + bold "nk" is 2..6, "next" (u2) is 6..10, and " y"
    // is 10..12.
    control.setHtml(QStringLiteral("<p>x <a href=\"u1\">li<b>nk</b></a><a href=\"u2\">next</a> y</p>"));
    QSignalSpy activated(&control, &QuickTextControl::linkActivated);
    // Without focus the selection made for the link is dropped.
    click(pointAt(control, 3));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toString(), QStringLiteral("u1"));
    // Without focus, no selection is left and the cursor does not become a focus indicator.
    EXPECT_FALSE(control.textCursor().hasSelection());
    EXPECT_FALSE(control.cursorIsFocusIndicator());

    focus(QEvent::FocusIn);
    click(pointAt(control, 5), Qt::NoModifier, 1000);
    ASSERT_EQ(activated.count(), 2);
    // With focus, the link selection crosses the bold fragment break to cover 2..6, and it stops
    // where link u2 begins.
    EXPECT_EQ(selection(control), qMakePair(2, 6));
    EXPECT_TRUE(control.cursorIsFocusIndicator());

    // A press clears the focus-indicator selection; no link, no activation.
    click(pointAt(control, 0), Qt::NoModifier, 3000);
    EXPECT_EQ(activated.count(), 2);
    EXPECT_FALSE(control.textCursor().hasSelection());
}

TEST_F(Mouse, FocusOutKeepsTheSelection)
{
    control.setPlainText(QStringLiteral("hello world"));
    // The loop checks both kinds of selection. A focus indicator and an ordinary selection must
    // both survive focus out.
    for (bool indicator : { false, true }) {
        SCOPED_TRACE(indicator);
        focus(QEvent::FocusIn);
        QTextCursor c = control.textCursor();
        c.setPosition(0);
        c.setPosition(5, QTextCursor::KeepAnchor);
        control.setTextCursor(c);
        control.setCursorIsFocusIndicator(indicator);
        QSignalSpy update(&control, &QuickTextControl::updateRequest);
        focus(QEvent::FocusOut);
        EXPECT_EQ(selection(control), qMakePair(0, 5));
        // Focus out requests exactly one repaint, and it must leave no timer registered on the
        // control.
        EXPECT_EQ(update.count(), 1);
        EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(&control).isEmpty());
    }
}

TEST_F(Mouse, RightButtonIsIgnoredAndMiddleLeftToRelease)
{
    control.setPlainText(QStringLiteral("hello"));
    QMouseEvent right(QEvent::MouseButtonPress, pointAt(control, 2), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    control.processEvent(&right, QPointF());
    // A right press is left unaccepted, so a parent can handle it, and the cursor stays at 0.
    EXPECT_FALSE(right.isAccepted());
    EXPECT_EQ(control.textCursor().position(), 0);
    QMouseEvent middle(QEvent::MouseButtonPress, pointAt(control, 2), Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    control.processEvent(&middle, QPointF());
    // A middle press is accepted but does not move the cursor.
    EXPECT_TRUE(middle.isAccepted());
    EXPECT_EQ(control.textCursor().position(), 0);
}

TEST_F(Mouse, EventsAreMappedByTheOffset)
{
    control.setPlainText(QStringLiteral("hello world"));
    const QPointF inDocument = pointAt(control, 6);
    QMouseEvent press(QEvent::MouseButtonPress, inDocument + QPointF(30, 20), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // The event is 30 by 20 away from document position 6. An offset of (-30, -20) maps it back,
    // so processEvent adds the offset to event positions before hit-testing.
    control.processEvent(&press, QPointF(-30, -20));
    EXPECT_EQ(control.textCursor().position(), 6);
}
