// Find in page on the markdown editor item in a real window: the hits and
// their colours, stepping through them, where each hit is drawn, scrolling
// the flickable, and following edits one logic frame later.
#include "finderpainter.h"
#include "markdowneditorhelpers.h"
#include "markdownfinder.h"
#include "logicframe.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <private/qquickflickable_p.h>

#include <gtest/gtest.h>

#include <memory>

using editortest::RecordingTextEdit;
using Entry = silk::FinderPainter::Entry;

namespace {

// Opens an editor window, fills it with text or a rendered page, and builds a MarkdownFinder over
// its document. entries() reads the rectangles the finder's painter holds at that moment.
class Finder : public editortest::MarkdownEditorTest
{
protected:
    RecordingTextEdit *openWith(const QString &text)
    {
        RecordingTextEdit *edit = open();
        if (edit) {
            edit->insert(0, text);
            makeFinder(edit);
        }
        return edit;
    }
    RecordingTextEdit *openPage(const QString &markdown)
    {
        RecordingTextEdit *edit = open();
        if (edit) {
            editortest::renderPage(edit, markdown);
            makeFinder(edit);
        }
        return edit;
    }
    void makeFinder(RecordingTextEdit *edit)
    {
        // Replacing the pointer destroys any earlier finder before the new one takes its place.
        finder_ = std::make_unique<MarkdownFinder>(nullptr, edit->document(), edit);
    }
    const std::vector<Entry> &entries() const { return finder_->painter()->entries(); }
    int entriesOf(const QColor &color) const
    {
        // Counts painter entries whose colour equals the given one exactly; the tests use it to
        // tell the current hit's rectangles from the others.
        int n = 0;
        for (const Entry &entry : entries())
            n += entry.color == color;
        return n;
    }
    QQuickFlickable *flickable() const { return window_->find<QQuickFlickable>("flick"); }
    // Runs one logic frame of the editor by hand; the tests rely on this as the point where the
    // finder picks up edits made since the previous frame.
    void tick() { window_->edit()->logicFrame()->Tick(0); }

    std::unique_ptr<MarkdownFinder> finder_;
};

// The document position whose glyph lies under the left part of a rectangle.
int positionUnder(QTextDocument *document, const QRectF &rect)
{
    // A point a quarter of the way in from the left, at mid-height, so a fuzzy hit test lands on
    // the marked character rather than on its neighbour at the right boundary.
    const QPointF point(rect.left() + rect.width() / 4, rect.center().y());
    return document->documentLayout()->hitTest(point, Qt::FuzzyHit);
}

TEST_F(Finder, FindsCaseInsensitiveHitsWithoutOverlapInTheirColours)
{
    RecordingTextEdit *edit = openWith("abab aB");
    ASSERT_TRUE(edit);
    finder_->setFindText("ab");
    // "abab aB" has hits at 0, 2 and 5; the last one matches despite its capital B.
    EXPECT_EQ(finder_->maxIndex(), 3);
    EXPECT_EQ(finder_->selectIndex(), 0);
    // One rectangle per character, the first hit's in the stronger colour.
    ASSERT_EQ(entries().size(), 6u);
    EXPECT_EQ(entriesOf(QColor("#ff9632")), 2);
    EXPECT_EQ(entriesOf(QColor("#ffff00")), 4);
    EXPECT_EQ(entries()[0].radius, 2);
    // The characters of the three hits in order: 0–1, 2–3 and 5–6. The space at 4 gets no
    // rectangle.
    const int expected[] = { 0, 1, 2, 3, 5, 6 };
    for (size_t i = 0; i < entries().size(); ++i)
        EXPECT_EQ(positionUnder(edit->document(), entries()[i].rect), expected[i]) << i;

    // And on screen: the strip above the glyphs of the current hit is orange,
    // that of the second hit yellow.
    ASSERT_TRUE(edit->repaintAndWait());
    const QImage shot = window_->window()->grabWindow();
    // Document to item coordinates: the first rectangle marks position 0.
    const QPointF origin = edit->positionToRectangle(0).topLeft() - entries()[0].rect.topLeft();
    auto pixelAt = [&](const QRectF &rect) {
        // Samples at the horizontal centre and 2 px below the rectangle's top, the strip above the
        // glyphs, so the ink of the text does not colour the pixel.
        const QPointF inItem = origin + rect.topLeft() + QPointF(rect.width() / 2, 2);
        return shot.pixelColor(edit->mapToScene(inItem).toPoint());
    };
    EXPECT_EQ(pixelAt(entries()[0].rect), QColor("#ff9632"));
    EXPECT_EQ(pixelAt(entries()[2].rect), QColor("#ffff00"));
}

TEST_F(Finder, StepsWrapAroundAndDoNothingWithoutHits)
{
    RecordingTextEdit *edit = openWith("one two one two one");
    ASSERT_TRUE(edit);
    finder_->setFindText("one");
    // "one" occurs at 0, 8 and 16.
    ASSERT_EQ(finder_->maxIndex(), 3);
    // From index 0, moving up wraps to the last hit, index 2, whose last character is at 18.
    finder_->moveUp();
    EXPECT_EQ(finder_->selectIndex(), 2);
    EXPECT_EQ(positionUnder(edit->document(), entries().back().rect), 18);
    EXPECT_EQ(entries().back().color, QColor("#ff9632"));
    // Moving down from the last hit wraps back to index 0.
    finder_->moveDown();
    EXPECT_EQ(finder_->selectIndex(), 0);
    finder_->moveDown();
    EXPECT_EQ(finder_->selectIndex(), 1);

    finder_->setFindText("three");
    EXPECT_EQ(finder_->maxIndex(), 0);
    // With no hits, both moves must leave the index at 0.
    finder_->moveDown();
    finder_->moveUp();
    EXPECT_EQ(finder_->selectIndex(), 0);
    EXPECT_TRUE(entries().empty());

    finder_->setFindText("two");
    ASSERT_FALSE(entries().empty());
    // An empty search text must clear the rectangles, the count and the index.
    finder_->setFindText("");
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(finder_->maxIndex(), 0);
    EXPECT_EQ(finder_->selectIndex(), 0);
}

// Table cells and list items are laid out away from their frame's edge:
// each rectangle must still lie over the character it marks.
TEST_F(Finder, HitsInTableCellsAndNestedListItemsAreDrawnOverTheirGlyphs)
{
    // Each page puts the wanted two letters once, in a table cell, a third-level list item or a
    // nested quote, so QTextDocument::find locates the same characters the finder marks.
    const struct
    {
        const char *page;
        const char *wanted;
    } cases[] = {
        { "| first | second |\n|---|---|\n| a | zq |\n", "zq" },
        { "- outer\n    - inner\n        - deep qz\n", "qz" },
        { "> quoted\n>\n> > nested xw\n", "xw" },
    };
    for (const auto &c : cases) {
        RecordingTextEdit *edit = openPage(c.page);
        ASSERT_TRUE(edit);
        finder_->setFindText(c.wanted);
        ASSERT_EQ(finder_->maxIndex(), 1) << c.page;
        const int start = edit->document()->find(c.wanted).selectionStart();
        ASSERT_EQ(entries().size(), 2u);
        EXPECT_EQ(positionUnder(edit->document(), entries()[0].rect), start) << c.page;
        EXPECT_EQ(positionUnder(edit->document(), entries()[1].rect), start + 1) << c.page;
        // open() replaces the window, and with it the document, before makeFinder runs. Dropping
        // the finder here keeps it from outliving that document.
        finder_.reset();
    }
}

TEST_F(Finder, AHitThatWrapsIsDrawnOnBothLines)
{
    QString text;
    // Sixty words, "w00 " to "w59 ", four characters each, enough to wrap at the editor's 380 px
    // width.
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("w%1 ").arg(i, 2, 10, QLatin1Char('0'));
    RecordingTextEdit *edit = openWith(text);
    ASSERT_TRUE(edit);
    const QTextBlock block = edit->document()->firstBlock();
    // Called only to lay the block out, so that its QTextLayout has lines to inspect.
    edit->document()->documentLayout()->blockBoundingRect(block);
    ASSERT_GT(block.layout()->lineCount(), 1);
    const QTextLine first = block.layout()->lineAt(0);
    const int lineEnd = first.textStart() + first.textLength();
    // Seven characters starting four before the first line's end, so the hit straddles the wrap.
    finder_->setFindText(text.mid(lineEnd - 4, 7));
    ASSERT_EQ(finder_->maxIndex(), 1);
    // One rectangle per character; the first lies on the first line and the last on the next,
    // hence its larger y.
    ASSERT_EQ(entries().size(), 7u);
    EXPECT_LT(entries().front().rect.y(), entries().back().rect.y());
}

TEST_F(Finder, CurrentHitIsScrolledIntoViewOnlyWhenOutOfIt)
{
    QString text;
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral("row %1\n").arg(i);
    RecordingTextEdit *edit = openWith(text);
    ASSERT_TRUE(edit);
    QQuickFlickable *flick = flickable();
    ASSERT_TRUE(flick);
    // Rectangle at the end of the found text, mapped into the Flickable's content item so it
    // compares directly with contentY.
    auto lineOf = [&](const QString &wanted) {
        const int end = edit->document()->find(wanted).selectionEnd();
        const QRectF rect = edit->positionToRectangle(end);
        return QRectF(edit->mapToItem(flick->contentItem(), rect.topLeft()), rect.size());
    };

    // Below the view: the line ends at the bottom.
    finder_->setFindText("row 70");
    const QRectF below = lineOf("row 70");
    // The view scrolls just far enough: the line's bottom sits on the view's bottom edge.
    EXPECT_DOUBLE_EQ(below.bottom() - flick->contentY(), flick->height());

    // Above it: the line comes to the top.
    finder_->setFindText("row 3");
    EXPECT_DOUBLE_EQ(flick->contentY(), lineOf("row 3").top());

    // In view: nothing moves.
    const qreal before = flick->contentY();
    // "row 5" lies two lines below "row 3", which is now at the top, so it is already visible.
    finder_->setFindText("row 5");
    EXPECT_DOUBLE_EQ(flick->contentY(), before);
}

TEST_F(Finder, EditsAreFollowedOneLogicFrameLaterWithoutScrolling)
{
    QString text;
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral("row %1\n").arg(i);
    text += "needle";
    RecordingTextEdit *edit = openWith(text);
    ASSERT_TRUE(edit);
    finder_->setFindText("needle");
    ASSERT_EQ(finder_->maxIndex(), 1);
    QQuickFlickable *flick = flickable();
    // Scrolls away from the hit at the end of the text, then runs a frame so the recorded y
    // reflects the state before the edit.
    flick->setContentY(0);
    tick();
    const qreal oldY = entries().front().rect.y();

    // A line inserted above the hit moves it down one line.
    edit->insert(0, "new line\n");
    EXPECT_EQ(entries().front().rect.y(), oldY); // only marked stale so far
    tick();
    // "needle" has six characters, so six rectangles.
    ASSERT_EQ(entries().size(), 6u);
    EXPECT_GT(entries().front().rect.y(), oldY);
    // Following an edit must not scroll the view back to the hit.
    EXPECT_EQ(flick->contentY(), 0);
}

TEST_F(Finder, CloseHidesTheHitsUntilThePageChanges)
{
    RecordingTextEdit *edit = openWith("abc abc");
    ASSERT_TRUE(edit);
    finder_->setFindText("abc");
    finder_->moveDown();
    // close must clear the drawn rectangles but keep the search text, the count and the index.
    finder_->close();
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(finder_->maxIndex(), 2);
    EXPECT_EQ(finder_->findText(), "abc");
    tick();
    EXPECT_TRUE(entries().empty());

    // A change to the page brings the hits back, and index 1 from before the close is kept.
    edit->insert(0, "x");
    tick();
    EXPECT_EQ(entries().size(), 6u);
    EXPECT_EQ(finder_->selectIndex(), 1);
}

// Deleting hits must not leave the index past the end ("3/2").
TEST_F(Finder, IndexIsClampedWhenEditsRemoveHits)
{
    RecordingTextEdit *edit = openWith("ab ab ab");
    ASSERT_TRUE(edit);
    finder_->setFindText("ab");
    finder_->moveUp();
    ASSERT_EQ(finder_->selectIndex(), 2);
    // Removing from position 2 onwards leaves only "ab", so one hit remains and index 2 must come
    // down to 0.
    edit->remove(2, 8);
    tick();
    EXPECT_EQ(finder_->maxIndex(), 1);
    EXPECT_EQ(finder_->selectIndex(), 0);
    // Both characters of the lone hit now carry the current-hit colour.
    EXPECT_EQ(entriesOf(QColor("#ff9632")), 2);

    // characterCount includes the final paragraph separator, hence the -1 to clear all of the
    // text.
    edit->remove(0, edit->document()->characterCount() - 1);
    tick();
    EXPECT_EQ(finder_->maxIndex(), 0);
    EXPECT_EQ(finder_->selectIndex(), 0);
    EXPECT_TRUE(entries().empty());
}

TEST_F(Finder, ADestroyedFinderIsNoLongerTicked)
{
    RecordingTextEdit *edit = openWith("abc");
    ASSERT_TRUE(edit);
    finder_->setFindText("abc");
    edit->insert(0, "x");
    // The finder is destroyed while an edit is still waiting for the next frame.
    finder_.reset();
    tick(); // would call the destroyed finder (caught by the sanitizer build)
    SUCCEED();
}

TEST_F(Finder, AFinderMadeBeforeTheEditorCompletesJoinsItsFrameLater)
{
    editortest::registerMarkdownEditorTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import Pennaro.EditorTest 1.0\nRecordingTextEdit { width: 200 }", QUrl());
    // beginCreate builds the editor without completing it, so it has no logic frame yet.
    std::unique_ptr<QObject> object(component.beginCreate(engine.rootContext()));
    auto *edit = qobject_cast<RecordingTextEdit *>(object.get());
    ASSERT_TRUE(edit) << component.errorString().toStdString();
    ASSERT_EQ(edit->logicFrame(), nullptr);
    // Made before completion, the finder has no frame to join at construction.
    MarkdownFinder finder(nullptr, edit->document(), edit);
    component.completeCreate();
    ASSERT_NE(edit->logicFrame(), nullptr);

    finder.setFindText("zz");
    EXPECT_EQ(finder.maxIndex(), 0);
    edit->insert(0, "zz");
    // Ticking the frame that was created at completion picks up the insert, which shows the finder
    // joined it.
    edit->logicFrame()->Tick(0);
    EXPECT_EQ(finder.maxIndex(), 1);
}

} // namespace
