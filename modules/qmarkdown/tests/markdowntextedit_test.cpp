// The markdown editor item in a real window: the code-frame language, the
// loading counter, the reset before a page load and double clicks.
#include "codelinepainter.h"
#include "documentdump.h"
#include "fakecachedelegate.h"
#include "jiebatesting.h"
#include "logcapture.h"
#include "markdowneditorhelpers.h"
#include "mtextformatproperty.h"
#include "render/mrenderertree.h"
#include "theme/mtheme_p.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using editortest::RecordingTextEdit;

namespace {

using MarkdownEdit = editortest::MarkdownEditorTest;

// The first position inside the first frame below the root.
int firstFramePosition(QTextDocument *document)
{
    // childFrames() lists only the root's direct children, so a code frame nested inside another
    // frame is not found. An empty list yields -1, which the callers assert against before they
    // use the position.
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    return frames.isEmpty() ? -1 : frames.first()->firstPosition();
}

TEST_F(MarkdownEdit, CodeFrameLanguageIsShownCapitalisedAndStoredLowerCase)
{
    RecordingTextEdit *edit = open();
    ASSERT_TRUE(edit);
    editortest::renderPage(edit, "```c++\nint x;\n```\n");
    const int position = firstFramePosition(edit->document());
    ASSERT_GE(position, 0);
    // The fence is written as c++, but the getter answers "C++", so what is shown and what the
    // markdown source holds can differ in case.
    EXPECT_EQ(edit->getFrameLanguage(position), "C++");

    edit->onSelectCodeLanguage(position, "Python");
    // The list is not empty here, because the position asserted non-negative above came from its
    // first frame.
    const QTextFrame *frame = edit->document()->rootFrame()->childFrames().first();
    // After the language is picked as "Python", the frame property holds it in lower case. The
    // getter on the next line still shows it capitalised.
    EXPECT_EQ(frame->frameFormat().stringProperty(silk::FrameLanguageProperty), "python");
    EXPECT_EQ(edit->getFrameLanguage(position), "Python");
}

TEST_F(MarkdownEdit, FrameWithoutLanguageAnswersNone)
{
    RecordingTextEdit *edit = open();
    ASSERT_TRUE(edit);
    QTextCursor cursor(edit->document());
    QTextFrameFormat format;
    // The frame is marked as a code block but is given no FrameLanguageProperty, so the getter has
    // no stored language to read.
    format.setProperty(silk::FrameTypeProperty, QStringLiteral("blockcode"));
    cursor.insertFrame(format);
    cursor.insertText("x");
    EXPECT_EQ(edit->getFrameLanguage(firstFramePosition(edit->document())), "None");
    // A position outside any code frame reads the root frame: none either.
    EXPECT_EQ(edit->getFrameLanguage(0), "None");
}

TEST_F(MarkdownEdit, LoadingCounterBelowZeroIsLoggedAndNeverEndsALaterLoadEarly)
{
    RecordingTextEdit *edit = open();
    ASSERT_TRUE(edit);
    edit->insert(0, "typed");
    // Undo history exists before the unbalanced decrease, so the test can see whether that
    // decrease clears it.
    ASSERT_TRUE(edit->document()->isUndoAvailable());
    pennaro::test::LogCapture log;
    // The counter is already at zero, so this call is the error case. It is logged with the value
    // -1, but the counter reads 0 afterwards.
    edit->decreaseLoadingObject();
    EXPECT_TRUE(log.contains("error decreaseLoadingObject: -1"));
    EXPECT_EQ(edit->getLoadingObject(), 0);
    EXPECT_TRUE(edit->document()->isUndoAvailable()); // history kept

    // The next load's two tasks: the first completion leaves it loading.
    edit->increaseLoadingObject();
    // Two increments stand for one load made of two tasks. The counter must reach 0 only after
    // both have finished.
    edit->increaseLoadingObject();
    edit->decreaseLoadingObject();
    EXPECT_EQ(edit->getLoadingObject(), 1);
    EXPECT_TRUE(edit->document()->isUndoAvailable());
    edit->decreaseLoadingObject();
    EXPECT_EQ(edit->getLoadingObject(), 0);
    // Once the counter drops from 1 to 0 at the end of a real load, undo is no longer available,
    // so the loaded page cannot be undone.
    EXPECT_FALSE(edit->document()->isUndoAvailable()); // the load is not undone
    // Only the earlier decrease below zero is logged. The balanced decreases that follow add
    // nothing to the log.
    EXPECT_EQ(log.count("error decreaseLoadingObject"), 1);
}

TEST_F(MarkdownEdit, ResetEditorEmptiesTheDocumentAndHidesThePopupsThatExist)
{
    // Three child items are declared in the item's QML. Only the two whose names start with popup_
    // are expected to be hidden by the reset.
    RecordingTextEdit *edit = open("Item { objectName: 'popup_text'; visible: true }\n"
                                   "Item { objectName: 'popup_math'; visible: true }\n"
                                   "Item { objectName: 'other'; visible: true }");
    ASSERT_TRUE(edit);
    edit->insert(0, "old page");
    // A pending load count is left in place so the test can check that resetEditor also brings the
    // counter back to 0.
    edit->increaseLoadingObject();
    edit->resetEditor();
    EXPECT_TRUE(edit->document()->isEmpty());
    EXPECT_EQ(edit->getLoadingObject(), 0);
    EXPECT_FALSE(window_->find("popup_text")->isVisible());
    EXPECT_FALSE(window_->find("popup_math")->isVisible());
    // An item that is not one of the named popups keeps its visibility.
    EXPECT_TRUE(window_->find("other")->isVisible());
}

// A page is inserted edit by edit; the item follows once, at the end.
TEST_F(MarkdownEdit, AnInsertedPageUpdatesTheItemOnceAtItsEnd)
{
    RecordingTextEdit *edit = open();
    ASSERT_TRUE(edit);
    QSignalSpy changed(edit, &QuickTextEdit::textChanged);
    QSignalSpy sized(edit, &QuickTextEdit::contentSizeChanged);
    // The page holds a heading, a paragraph, a two-line code block (x, y) and a list. The code
    // block's two lines are the 2 expected from codeLinePainter below.
    editortest::renderPage(edit, "# Title\n\none\n\n```\nx\ny\n```\n\n- a\n- b\n");
    // The page is inserted edit by edit, yet textChanged fires once and contentSizeChanged fires
    // once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(sized.count(), 1);
    EXPECT_FALSE(edit->isInserting());
    EXPECT_EQ(edit->codeLinePainter()->lines().size(), 2u);
    // After the insertion, the line count and content height match the document's own block count
    // and size.
    EXPECT_EQ(edit->lineCount(), edit->document()->blockCount());
    EXPECT_DOUBLE_EQ(edit->contentHeight(), edit->document()->size().height());

    // Typing goes on reporting every edit.
    edit->insert(0, "x");
    edit->insert(0, "y");
    // Each typed insert emits its own textChanged: 1 from the page plus 2 from the typing gives 3.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(MarkdownEdit, DoubleClickHandsTheTrimmedSelectionToTheDelegate)
{
    // The Jieba data is loaded on a thread from the test directory before any double click is
    // made.
    pennaro::test::LoadJiebaOnAThread(pennaro::test::JiebaDirectory());
    RecordingTextEdit *edit = open("selectByMouse: true");
    ASSERT_TRUE(edit);
    auto *cache = new pennaro::test::FakeCacheDelegate;
    edit->setCacheDelegate(cache);
    edit->setText("hello world");
    const auto doubleClickAt = [&](int position) {
        // positionToRectangle gives the cursor rectangle at a position, and its centre lies on a
        // character boundary. Adding 1 px to the right lands the click inside the character that
        // follows, e.g. position 2 in "hello world" falls on the first "l", so "hello" is
        // selected.
        const QPointF at = edit->positionToRectangle(position).center() + QPointF(1, 0);
        QTest::mouseDClick(window_->window(), Qt::LeftButton, Qt::NoModifier, edit->mapToScene(at).toPoint());
    };
    doubleClickAt(2);
    EXPECT_EQ(edit->selectedText(), "hello");
    EXPECT_EQ(cache->doubleClicked, QStringList { "hello" });

    // Only blanks selected: nothing handed on.
    edit->setText("a     b");
    cache->doubleClicked.clear();
    doubleClickAt(3);
    EXPECT_TRUE(edit->selectedText().trimmed().isEmpty());
    // A selection that trims to empty is not handed to the cache delegate.
    EXPECT_TRUE(cache->doubleClicked.isEmpty());
}

} // namespace
