// The text edit item's paint pass in a real window: which blocks and frames
// get nodes as a flickable scrolls, and where the painters' layers go. The
// same cases run with the threaded render loop, the basic one and the
// software scene graph (PENNARO_PAINT_VARIANT).
#include "edititemhelpers.h"
#include "quicktextvector.h"

#include <QAbstractTextDocumentLayout>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest/QTest>
#include <private/qquickflickable_p.h>

#include <gtest/gtest.h>

using editortest::MarkerPainter;
using editortest::QmlWindow;
using editortest::TestTextEdit;

namespace {

class PaintPass : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
#if PENNARO_PAINT_VARIANT == 1
        qputenv("QSG_RENDER_LOOP", "basic");
#elif PENNARO_PAINT_VARIANT == 2
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
#endif
    }

    // An editor 60 units down the content of a 400 x 300 flickable, with a
    // top padding: document, item and flickable coordinates all differ.
    void SetUp() override
    {
        window_ = std::make_unique<QmlWindow>(
            "Window { width: 400; height: 300\n"
            "  Flickable { objectName: 'flick'; anchors.fill: parent; contentWidth: width\n"
            "    contentHeight: edit.y + edit.height\n"
            "    Rectangle { width: 400; height: 60; color: 'gray' }\n"
            "    TestTextEdit { objectName: 'edit'; id: edit; y: 60; width: 400; topPadding: 10\n"
            "      wrapMode: TextEdit.Wrap; font.pixelSize: 14 } } }");
        ASSERT_TRUE(window_->ok()) << window_->errors().toStdString();
        edit_ = window_->find<TestTextEdit>("edit");
        flick_ = window_->find<QQuickFlickable>("flick");
        ASSERT_TRUE(edit_ && flick_);
    }

    void fillParagraphs(int count)
    {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << QStringLiteral("paragraph %1").arg(i);
        edit_->setText(lines.join('\n'));
    }

    QRectF blockRect(int number) const
    {
        const QTextBlock block = edit_->document()->findBlockByNumber(number);
        return edit_->document()->documentLayout()->blockBoundingRect(block);
    }

    // The flickable's view in document coordinates.
    QRectF visibleDocumentRect() const
    {
        const QRectF inItem = edit_->mapRectFromItem(flick_, QRectF(0, 0, flick_->width(), flick_->height()));
        return inItem.translated(0, -edit_->topPadding());
    }

    // Every block in view is drawn; nothing far from the view is (above it,
    // a table row cut by the top edge is drawn whole).
    void expectOnlyVisibleBlocks(qreal slackAbove = 40)
    {
        ASSERT_TRUE(edit_->repaintAndWait());
        const QVector<int> painted = edit_->paintedBlocks();
        ASSERT_FALSE(painted.isEmpty());
        EXPECT_FALSE(painted.contains(-1));
        const QRectF view = visibleDocumentRect();
        for (int n = 0; n < edit_->document()->blockCount(); ++n) {
            const QRectF rect = blockRect(n);
            const bool inView = rect.bottom() > view.top() && rect.top() < view.bottom();
            const bool nearView = rect.bottom() > view.top() - slackAbove && rect.top() < view.bottom() + 40;
            if (inView) {
                EXPECT_TRUE(painted.contains(n)) << "block " << n << " in view is not drawn";
            }
            if (!nearView) {
                EXPECT_FALSE(painted.contains(n)) << "block " << n << " far from view is drawn";
            }
        }
        for (int i = 1; i < painted.size(); ++i)
            EXPECT_EQ(painted.at(i), painted.at(i - 1) + 1) << "blocks drawn in document order";
    }

    std::unique_ptr<QmlWindow> window_;
    TestTextEdit *edit_ = nullptr;
    QQuickFlickable *flick_ = nullptr;
};

TEST_F(PaintPass, OnlyVisibleBlocksHaveNodesBeforeAndAfterScrolling)
{
    fillParagraphs(300);
    expectOnlyVisibleBlocks();
    EXPECT_LT(edit_->lastPass().blockOffsets.size(), 40);

    flick_->setContentY(2000);
    expectOnlyVisibleBlocks();
    EXPECT_FALSE(edit_->paintedBlocks().contains(0));
}

TEST_F(PaintPass, ScrollingRepaintsWithoutAnyoneAsking)
{
    fillParagraphs(300);
    ASSERT_TRUE(edit_->repaintAndWait());
    const int before = edit_->passCount();
    flick_->setContentY(1500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit_->passCount() > before; }));
    EXPECT_FALSE(edit_->paintedBlocks().contains(0));
}

TEST_F(PaintPass, ShortBlockAtTheTopEdgeIsDrawn)
{
    fillParagraphs(300);
    // Two units of block 50 remain at the top of the view.
    const qreal documentTop = edit_->y() + edit_->topPadding();
    flick_->setContentY(documentTop + blockRect(50).bottom() - 2);
    ASSERT_TRUE(edit_->repaintAndWait());
    EXPECT_TRUE(edit_->paintedBlocks().contains(50));
    expectOnlyVisibleBlocks();
}

// A table row cut by the top edge is drawn whole, and so are the blocks of a
// frame cut by the bottom edge up to the edge.
TEST_F(PaintPass, TableRowAtTheTopEdgeIsDrawnWhole)
{
    QTextCursor cursor(edit_->document());
    for (int i = 0; i < 30; ++i)
        cursor.insertText(QStringLiteral("before %1\n").arg(i));
    QTextTableFormat format;
    format.setBorder(1);
    QTextTable *table = cursor.insertTable(30, 3, format);
    for (int row = 0; row < 30; ++row) {
        for (int column = 0; column < 3; ++column)
            table->cellAt(row, column).firstCursorPosition().insertText(
                column == 1 ? QStringLiteral("tall\ncell\nhere") : QStringLiteral("r%1").arg(row));
    }
    cursor.movePosition(QTextCursor::End);
    for (int i = 0; i < 30; ++i)
        cursor.insertText(QStringLiteral("\nafter %1").arg(i));
    edit_->updateSize();

    // The top edge runs through the third line of row 10's tall cell.
    const QTextBlock tall = table->cellAt(10, 1).lastCursorPosition().block();
    const qreal documentTop = edit_->y() + edit_->topPadding();
    flick_->setContentY(documentTop + edit_->document()->documentLayout()->blockBoundingRect(tall).top() + 30);
    ASSERT_TRUE(edit_->repaintAndWait());
    const QVector<int> painted = edit_->paintedBlocks();
    for (int column = 0; column < 3; ++column) {
        const QTextTableCell cell = table->cellAt(10, column);
        EXPECT_TRUE(painted.contains(cell.firstCursorPosition().block().blockNumber())) << "column " << column;
        EXPECT_TRUE(painted.contains(cell.lastCursorPosition().block().blockNumber())) << "column " << column;
    }
    EXPECT_FALSE(painted.contains(table->cellAt(9, 2).firstCursorPosition().block().blockNumber()));
    expectOnlyVisibleBlocks(100);
}

TEST_F(PaintPass, DecorationsFirstThenLayersInRegistrationOrder)
{
    fillParagraphs(5);
    ASSERT_TRUE(edit_->repaintAndWait());
    EXPECT_EQ(edit_->lastPass().layout,
        QStringList({ "decorations", "block", "block", "block", "block", "block" }));

    // Painters added after completion take part from the next pass on.
    auto a = std::make_shared<MarkerPainter>("a");
    auto b = std::make_shared<MarkerPainter>("b");
    edit_->addPainter(a);
    edit_->addPainter(b);
    EXPECT_EQ(a->owner(), edit_);
    ASSERT_TRUE(edit_->repaintAndWait());
    EXPECT_EQ(edit_->lastPass().layout,
        QStringList({ "decorations", "a:below", "b:below", "block", "block", "block", "block", "block",
            "a:above", "b:above", "a:top", "b:top" }));

    edit_->preparePainters();
    EXPECT_EQ(a->prepared(), 1);
    EXPECT_EQ(b->prepared(), 1);
}

TEST_F(PaintPass, EndBlockIsInvalidAtTheDocumentEnd)
{
    fillParagraphs(300);
    flick_->setContentY(flick_->contentHeight() - flick_->height());
    ASSERT_TRUE(edit_->repaintAndWait());
    const QVector<int> painted = edit_->paintedBlocks();
    ASSERT_FALSE(painted.isEmpty());
    EXPECT_EQ(painted.last(), 299);

    silk::QuickTextVector range(edit_, edit_->parentItem());
    range.updateViewport();
    EXPECT_FALSE(range.endVisibleBlock().isValid());
    EXPECT_TRUE(range.firstVisibleBlock().isValid());
}

TEST_F(PaintPass, FlickableFoundTwoLevelsUp)
{
    // The editor's parent is the flickable's content item.
    ASSERT_NE(edit_->parentItem(), flick_);
    EXPECT_EQ(edit_->parentItem()->parentItem(), flick_);
    silk::QuickTextVector range(edit_, edit_->parentItem());
    EXPECT_EQ(range.flickable(), flick_);
}

TEST_F(PaintPass, SelectionKeptAfterFocusOutIsDrawn)
{
    fillParagraphs(5);
    edit_->forceActiveFocus();
    edit_->select(2, 8);
    ASSERT_TRUE(edit_->repaintAndWait());
    EXPECT_EQ(edit_->lastPass().selectionClips, 1);

    edit_->setFocus(false);
    ASSERT_FALSE(edit_->hasActiveFocus());
    ASSERT_TRUE(edit_->repaintAndWait());
    EXPECT_EQ(edit_->selectedText(), "ragrap");
    EXPECT_EQ(edit_->lastPass().selectionClips, 1);

    edit_->deselect();
    ASSERT_TRUE(edit_->repaintAndWait());
    EXPECT_EQ(edit_->lastPass().selectionClips, 0);
}

// A tall frame at the top, ending in view, and one wholly below the view;
// each has a background, the only decoration a plain frame gets.
TEST_F(PaintPass, OnlyFramesInViewAreDecorated)
{
    QTextCursor cursor(edit_->document());
    QTextFrameFormat format;
    format.setBackground(QColor("#fafafb"));
    QTextFrame *top = cursor.insertFrame(format);
    for (int i = 0; i < 30; ++i)
        cursor.insertText(QStringLiteral("top %1\n").arg(i));
    cursor.movePosition(QTextCursor::End);
    for (int i = 0; i < 60; ++i)
        cursor.insertText(QStringLiteral("between %1\n").arg(i));
    QTextFrame *bottom = cursor.insertFrame(format);
    cursor.insertText("bottom");
    edit_->updateSize();

    const QAbstractTextDocumentLayout *layout = edit_->document()->documentLayout();
    const QRectF topRect = layout->frameBoundingRect(top);
    const qreal documentTop = edit_->y() + edit_->topPadding();
    flick_->setContentY(documentTop + topRect.bottom() - 100);
    ASSERT_TRUE(edit_->repaintAndWait());

    silk::QuickTextVector range(edit_, edit_->parentItem());
    range.updateViewport();
    EXPECT_TRUE(range.isFrameVisible(top));
    EXPECT_FALSE(range.isFrameVisible(bottom));
    EXPECT_TRUE(range.isFrameVisible(edit_->document()->rootFrame()));
    EXPECT_EQ(edit_->lastPass().decorationNodes, 1);

    flick_->setContentY(0);
    ASSERT_TRUE(edit_->repaintAndWait());
    EXPECT_EQ(edit_->lastPass().decorationNodes, 1);
    range.updateViewport();
    EXPECT_TRUE(range.isFrameVisible(top));
}

} // namespace
