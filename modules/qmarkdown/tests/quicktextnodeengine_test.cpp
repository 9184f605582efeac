// What the node engine draws, read off its lists before they become nodes:
// frame decorations, block backgrounds, selections, bullets and pictures.
#include "moduleoption.h"
#include "quicktextnode.h"
#include "quicktextnodeengine.h"
#include "mtextformatproperty.h"
#include "theme/mtheme_p.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <private/qsgcontext_p.h>
#include <private/qsgplaintexture_p.h>
#include <private/qtextdocumentlayout_p.h>

#include <gtest/gtest.h>

using Background = QuickTextNodeEngine::BackgroundEntry;

namespace {

// Colour expected for the stripes of a bordered table; the test below checks it on rows 0, 2 and 4
// of a five-row table.
const QColor kStripe("#f8f8f8");

// Drives a QuickTextNodeEngine directly on a QTextDocument, with no window or scene graph, and
// reads the engine's lists of backgrounds, selection rects, text decorations and processed nodes.
class NodeEngine : public testing::Test
{
protected:
    // Every test starts from scale 1, the code gutter option reset, a fixed 14 px font and a 500
    // unit text width, so layouts and expected rects are computed the same way each time.
    void SetUp() override
    {
        // The scale is set through a static call and is not part of the fixture;
        // QuoteBarFollowsTheScale leaves it at 1.5, so it must be reset here.
        MThemePrivate::setScale(1);
        // The gutter option is not part of the fixture either; CodeGutterOnlyWithTheOption turns
        // it on and expects it off at its start.
        silk::SetModuleOptionString(silk::kOptionCodeGutter, QString());
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        doc_.setDefaultFont(font);
        doc_.setTextWidth(500);
    }

    // Returns the frame's rect from a fully laid out document.
    QRectF layoutOf(QTextFrame *frame) const
    {
        // Asking for the document size makes the layout lay out the whole document; the size
        // itself is thrown away.
        doc_.documentLayout()->documentSize();
        return doc_.documentLayout()->frameBoundingRect(frame);
    }

    // Lays the document out, then lets the engine add the decorations of one frame and hands back
    // the engine's background list.
    QList<Background> decorate(QTextFrame *frame)
    {
        // Called only so the layout is up to date before the engine reads frame and cell rects.
        layoutOf(frame);
        engine_.addFrameDecorations(&doc_, frame);
        return engine_.backgrounds();
    }

    // Cell rects come from the private QTextDocumentLayout API; the cast holds because a
    // QTextDocument's default layout is a QTextDocumentLayout.
    QRectF cellRect(QTextTable *table, int row, int column) const
    {
        auto *layout = static_cast<QTextDocumentLayout *>(doc_.documentLayout());
        return layout->tableCellBoundingRect(table, table->cellAt(row, column));
    }

    // Adds the block at the cursor, laid out, at the document's origin.
    void addBlock(const QTextBlock &block, int selectionStart = -1, int selectionEnd = -2)
    {
        // Forces layout so the block has lines before the engine walks them.
        doc_.documentLayout()->documentSize();
        // Placed at the origin, so node rects are in document coordinates. The default selection
        // end of -2 lies before the start of -1, which the engine treats as no selection (see
        // NoSelectionWhenTheEndIsBeforeTheStart).
        engine_.addTextBlock(&doc_, block, QPointF(), Qt::black, QColor(), selectionStart, selectionEnd);
    }

    // Picture nodes are told apart from glyph runs by carrying a non-null image.
    QList<QuickTextNodeEngine::BinaryTreeNode> pictures() const
    {
        QList<QuickTextNodeEngine::BinaryTreeNode> found;
        for (const auto &node : engine_.processedNodes()) {
            if (!node.image.isNull())
                found << node;
        }
        return found;
    }

    mutable QTextDocument doc_;
    QuickTextNodeEngine engine_;
};

// Builds a table whose border colour is fixed, with 4 units of cell padding and a 6 unit margin;
// the margin is what the bordered-table test strips off to find the outer border. Every cell gets
// text, so every row has height.
QTextTable *insertTable(QTextCursor *cursor, int rows, int columns, qreal border,
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_Solid)
{
    QTextTableFormat format;
    format.setBorder(border);
    format.setBorderStyle(style);
    format.setBorderBrush(QColor("#dfe2e5"));
    format.setCellPadding(4);
    format.setMargin(6);
    QTextTable *table = cursor->insertTable(rows, columns, format);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    return table;
}

// A 5 x 3 table with a 2 unit border: stripes on 3 rows of 3 cells, 4 outer sides, 4 lines between
// 5 rows and 2 between 3 columns, 19 entries in that order.
TEST_F(NodeEngine, BorderedTableGetsStripesOuterBorderAndGrid)
{
    QTextCursor cursor(&doc_);
    QTextTable *table = insertTable(&cursor, 5, 3, 2);
    const QList<Background> entries = decorate(table);
    // 9 stripes + 4 sides + 4 row lines + 2 column lines.
    ASSERT_EQ(entries.size(), 9 + 4 + 4 + 2);

    // Stripes: rows 0, 2 and 4, every column, exactly the cells.
    int i = 0;
    for (int row : { 0, 2, 4 }) {
        for (int column = 0; column < 3; ++column, ++i) {
            EXPECT_EQ(entries.at(i).rect, cellRect(table, row, column)) << row << "," << column;
            EXPECT_EQ(entries.at(i).color, kStripe);
            EXPECT_EQ(entries.at(i).radius, 0);
        }
    }
    // The outer border lies inside the table's margins.
    auto *layout = static_cast<QTextDocumentLayout *>(doc_.documentLayout());
    // tableBoundingRect includes the margin; removing 6 on each side leaves the border's outer
    // edge.
    const QRectF edge = layout->tableBoundingRect(table).adjusted(6, 6, -6, -6);
    for (int side = 0; side < 4; ++side, ++i) {
        EXPECT_TRUE(edge.contains(entries.at(i).rect)) << "side " << side;
        EXPECT_EQ(entries.at(i).color, QColor("#dfe2e5"));
    }
    // The first side is the left strip, border wide and full height; the fourth, at index 12, is
    // the bottom strip. The two in between are only checked to lie inside the edge.
    EXPECT_EQ(entries.at(9).rect, QRectF(edge.left(), edge.top(), 2, edge.height()));
    EXPECT_EQ(entries.at(12).rect, QRectF(edge.left(), edge.bottom() - 2, edge.width(), 2));
    // One line under each row but the last, one right of each column but
    // the last.
    for (int row = 0; row < 4; ++row, ++i) {
        // Each row line sits on the bottom of its row's cells and is one border width (2 units)
        // narrower than the edge.
        EXPECT_DOUBLE_EQ(entries.at(i).rect.top(), cellRect(table, row, 0).bottom());
        EXPECT_DOUBLE_EQ(entries.at(i).rect.height(), 2);
        EXPECT_DOUBLE_EQ(entries.at(i).rect.width(), edge.width() - 2);
    }
    for (int column = 0; column < 2; ++column, ++i) {
        // Each column line starts at the right of its column's cells and is one border width
        // shorter than the edge.
        EXPECT_DOUBLE_EQ(entries.at(i).rect.left(), cellRect(table, 0, column).right());
        EXPECT_DOUBLE_EQ(entries.at(i).rect.width(), 2);
        EXPECT_DOUBLE_EQ(entries.at(i).rect.height(), edge.height() - 2);
    }
}

// A border of width 0 and a border of style None both leave the table with only its own
// background: a single entry in the colour set on the format, with no stripes, sides or grid.
TEST_F(NodeEngine, TableWithoutBorderGetsNoStripesNorLines)
{
    struct Case
    {
        const char *name;
        qreal border;
        QTextFrameFormat::BorderStyle style;
    };
    for (const Case &c : { Case { "width 0", 0, QTextFrameFormat::BorderStyle_Solid },
             Case { "style none", 2, QTextFrameFormat::BorderStyle_None } }) {
        // A fresh document and engine for each case, so entries from the first case cannot be
        // counted in the second.
        QTextDocument doc;
        QTextCursor cursor(&doc);
        QTextTable *table = insertTable(&cursor, 3, 2, c.border, c.style);
        QTextTableFormat format = table->format();
        format.setBackground(QColor("#fffff0"));
        table->setFormat(format);
        doc.documentLayout()->documentSize();
        QuickTextNodeEngine engine;
        engine.addFrameDecorations(&doc, table);
        ASSERT_EQ(engine.backgrounds().size(), 1) << c.name;
        EXPECT_EQ(engine.backgrounds().first().color, QColor("#fffff0")) << c.name;
    }
}

// Border width and style on a plain frame produce no decoration at all; only tables get borders
// here.
TEST_F(NodeEngine, FrameThatIsNoTableGetsNoBorder)
{
    QTextCursor cursor(&doc_);
    QTextFrameFormat format;
    format.setBorder(3);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    QTextFrame *frame = cursor.insertFrame(format);
    cursor.insertText("framed");
    EXPECT_TRUE(decorate(frame).isEmpty());
}

// A frame is marked as a quote by FrameTypeProperty; its one decoration is a bar down the frame's
// left edge whose width and corner radius scale. At 1.5 the bar is 4.5 wide with radius 6.
TEST_F(NodeEngine, QuoteBarFollowsTheScale)
{
    for (const qreal scale : { 1.0, 1.5 }) {
        // Changes the scale used by the engine built below; SetUp puts it back to 1 for the next
        // test.
        MThemePrivate::setScale(scale);
        QTextDocument doc;
        QTextCursor cursor(&doc);
        QTextFrameFormat format;
        format.setProperty(silk::FrameTypeProperty, QStringLiteral("quote"));
        QTextFrame *frame = cursor.insertFrame(format);
        cursor.insertText("a quote\nof two lines");
        doc.documentLayout()->documentSize();
        QuickTextNodeEngine engine;
        engine.addFrameDecorations(&doc, frame);
        ASSERT_EQ(engine.backgrounds().size(), 1);
        const Background bar = engine.backgrounds().first();
        const QRectF frameRect = doc.documentLayout()->frameBoundingRect(frame);
        EXPECT_EQ(bar.rect, QRectF(frameRect.topLeft(), QSizeF(3 * scale, frameRect.height())));
        EXPECT_EQ(bar.color, QColor("#919191"));
        EXPECT_DOUBLE_EQ(bar.radius, 4 * scale);
    }
}

// A blockcode frame gets no decoration until the gutter option is "true"; then it gets one 30 unit
// wide strip down its left edge, full height, with radius 4.
TEST_F(NodeEngine, CodeGutterOnlyWithTheOption)
{
    QTextCursor cursor(&doc_);
    QTextFrameFormat format;
    format.setProperty(silk::FrameTypeProperty, QStringLiteral("blockcode"));
    QTextFrame *frame = cursor.insertFrame(format);
    cursor.insertText("int main();");
    EXPECT_TRUE(decorate(frame).isEmpty());

    silk::SetModuleOptionString(silk::kOptionCodeGutter, QStringLiteral("true"));
    const QList<Background> entries = decorate(frame);
    ASSERT_EQ(entries.size(), 1);
    // layoutOf is read after the engine ran, so both sides use the same layout.
    EXPECT_EQ(entries.first().rect, QRectF(layoutOf(frame).topLeft(), QSizeF(30, layoutOf(frame).height())));
    EXPECT_EQ(entries.first().color, QColor("#eff2f3"));
    EXPECT_DOUBLE_EQ(entries.first().radius, 4);
}

// The second block stays empty; its block char format alone gives it a background covering the
// block's whole bounding rect, which at text width 500 is more than 400 wide.
TEST_F(NodeEngine, BlockCharBackgroundFillsTheWholeBlock)
{
    QTextCursor cursor(&doc_);
    cursor.insertText("short");
    cursor.insertBlock();
    QTextCharFormat yellow;
    yellow.setBackground(Qt::yellow);
    cursor.setBlockCharFormat(yellow);
    addBlock(doc_.lastBlock());
    ASSERT_EQ(engine_.backgrounds().size(), 1);
    EXPECT_EQ(engine_.backgrounds().first().rect, doc_.documentLayout()->blockBoundingRect(doc_.lastBlock()));
    EXPECT_EQ(engine_.backgrounds().first().color, QColor(Qt::yellow));
    EXPECT_GT(engine_.backgrounds().first().rect.width(), 400); // far wider than its text
}

// Selection rects grow by the block's line height setting, half above and half below each line.
// With 10, a line at y gets top blockTop + y - 5 and height line.height() + 10; with 0, the rect
// matches the line. A width of 150 makes the text wrap, which the assert checks.
TEST_F(NodeEngine, SelectionGrowsByTheBlockLineHeight)
{
    for (const qreal lineHeight : { 0.0, 10.0 }) {
        QTextDocument doc;
        doc.setDefaultFont(doc_.defaultFont());
        doc.setTextWidth(150);
        QTextCursor cursor(&doc);
        QTextBlockFormat format;
        if (lineHeight > 0)
            format.setLineHeight(lineHeight, QTextBlockFormat::LineDistanceHeight);
        cursor.setBlockFormat(format);
        cursor.insertText("words that wrap over more than one line here");
        doc.documentLayout()->documentSize();
        const QTextBlock block = doc.firstBlock();
        ASSERT_GT(block.layout()->lineCount(), 1);
        QuickTextNodeEngine engine;
        // Selects from the first character up to length() - 2; a block's length counts its
        // separator, so the span covers every line.
        engine.addTextBlock(&doc, block, QPointF(), Qt::black, QColor(), 0, block.length() - 2);
        ASSERT_EQ(engine.selectionRects().size(), block.layout()->lineCount());
        for (int i = 0; i < block.layout()->lineCount(); ++i) {
            const QTextLine line = block.layout()->lineAt(i);
            const QRectF rect = engine.selectionRects().at(i);
            const qreal blockTop = doc.documentLayout()->blockBoundingRect(block).top();
            EXPECT_DOUBLE_EQ(rect.top(), blockTop + line.y() - lineHeight / 2) << "line " << i;
            EXPECT_DOUBLE_EQ(rect.height(), line.height() + lineHeight) << "line " << i;
        }
    }
}

// Start 5 and end 4: an end before the start gives no selection rects, and every node stays
// Unselected.
TEST_F(NodeEngine, NoSelectionWhenTheEndIsBeforeTheStart)
{
    QTextCursor cursor(&doc_);
    cursor.insertText("nothing selected");
    addBlock(doc_.firstBlock(), 5, 4);
    EXPECT_TRUE(engine_.selectionRects().isEmpty());
    for (const auto &node : engine_.processedNodes())
        EXPECT_EQ(node.selectionState, QuickTextNodeEngine::Unselected);
}

// The bullet must be the first processed node and lie wholly left of the text run. The expected
// glyph is looked up in the bullet run's own raw font, so the check does not depend on which font
// supplied it.
TEST_F(NodeEngine, SquareListShowsABlackSmallSquareLeftOfTheText)
{
    QTextCursor cursor(&doc_);
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListSquare);
    cursor.insertList(list);
    cursor.insertText("item");
    ASSERT_TRUE(doc_.lastBlock().textList());
    addBlock(doc_.lastBlock());
    const auto &nodes = engine_.processedNodes();
    ASSERT_GE(nodes.size(), 2);
    const QuickTextNodeEngine::BinaryTreeNode &bullet = nodes.first(); // leftmost
    const QVector<quint32> square = bullet.glyphRun.rawFont().glyphIndexesForString(QString(QChar(0x25AA)));
    EXPECT_EQ(bullet.glyphRun.glyphIndexes(), square);
    EXPECT_LT(bullet.boundingRect.right(), nodes.at(1).boundingRect.left());
}

// The image is registered as a resource under the name the image format uses. Set next to 28 px
// text, the middle-aligned math picture keeps its 30 x 8 size, has its centre within half a unit
// of the text run's centre, and starts where the text ends.
TEST_F(NodeEngine, MiddleAlignedFormulaIsCentredOnItsLine)
{
    QImage formula(30, 8, QImage::Format_ARGB32_Premultiplied);
    formula.fill(Qt::blue);
    doc_.addResource(QTextDocument::ImageResource, QUrl("formula"), formula);
    QTextCursor cursor(&doc_);
    QTextCharFormat big;
    QFont font = doc_.defaultFont();
    font.setPixelSize(28);
    big.setFont(font);
    cursor.insertText("Big", big);
    QTextImageFormat image;
    image.setName("formula");
    image.setWidth(30);
    image.setHeight(8);
    image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    image.setProperty(silk::MathImageProperty, true);
    cursor.insertImage(image);
    addBlock(doc_.firstBlock());

    ASSERT_EQ(pictures().size(), 1);
    const QRectF picture = pictures().first().boundingRect;
    EXPECT_EQ(picture.size(), QSizeF(30, 8));
    const QRectF text = engine_.processedNodes().first().boundingRect;
    EXPECT_NEAR(picture.center().y(), text.center().y(), 0.5);
    EXPECT_NEAR(picture.left(), text.right(), 0.5);
}

// No resource has this name, so no picture node is made, yet the text after it still starts at
// least the image's 60 unit width from the left.
TEST_F(NodeEngine, MissingPictureLeavesItsSpaceEmpty)
{
    QTextCursor cursor(&doc_);
    QTextImageFormat image;
    image.setName("nowhere.png");
    image.setWidth(60);
    image.setHeight(20);
    cursor.insertImage(image);
    cursor.insertText("after");
    addBlock(doc_.firstBlock());
    EXPECT_TRUE(pictures().isEmpty());
    ASSERT_EQ(engine_.processedNodes().size(), 1);
    EXPECT_GE(engine_.processedNodes().first().boundingRect.left(), 60);
}

// Two underlined runs that differ in weight give two decoration rects that meet end to end at the
// same top and height; the plain run adds none, hence exactly two.
TEST_F(NodeEngine, UnderlinedRunsShareOneLine)
{
    QTextCursor cursor(&doc_);
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    cursor.insertText("one ", underlined);
    underlined.setFontWeight(QFont::Bold);
    cursor.insertText("two", underlined);
    cursor.insertText(" plain", QTextCharFormat());
    addBlock(doc_.firstBlock());
    ASSERT_EQ(engine_.textDecorations().size(), 2);
    const QRectF first = engine_.textDecorations().at(0).rect;
    const QRectF second = engine_.textDecorations().at(1).rect;
    EXPECT_DOUBLE_EQ(first.right(), second.left());
    EXPECT_DOUBLE_EQ(first.top(), second.top());
    EXPECT_DOUBLE_EQ(first.height(), second.height());
}

// ===========================================================================
// Long blocks
// ===========================================================================

using Node = QuickTextNodeEngine::BinaryTreeNode;

// One paragraph of some hundred lines, laid out.
QTextBlock longParagraph(QTextDocument *document)
{
    // 4000 words in one block at width 500; the tests that use it check for more than 300 lines.
    QStringList words;
    for (int i = 0; i < 4000; ++i)
        words << QStringLiteral("word%1").arg(i);
    QTextCursor(document).insertText(words.join(' '));
    document->documentLayout()->documentSize();
    return document->firstBlock();
}

// The nodes whose text lies in lines [first, last] of the block.
QVector<Node> nodesOfLines(const QVector<Node> &nodes, const QTextLayout *layout, int first, int last)
{
    // Character span from the start of the first line to the end of the last; a node counts when
    // its first range starts inside the span and its last range ends before the span's end.
    const int from = layout->lineAt(first).textStart();
    const int to = layout->lineAt(last).textStart() + layout->lineAt(last).textLength();
    QVector<Node> found;
    for (const Node &node : nodes) {
        if (node.ranges.first().first >= from && node.ranges.last().second < to)
            found << node;
    }
    return found;
}

// A pass limited to a visible rect must produce exactly the nodes a whole-block pass makes for the
// lines in view: same glyphs, same rects, same first range, in the same order.
TEST_F(NodeEngine, LongBlockDrawsItsLinesInViewAsAWholePassWould)
{
    const QTextBlock block = longParagraph(&doc_);
    const QTextLayout *layout = block.layout();
    ASSERT_GT(layout->lineCount(), 300);
    addBlock(block);
    const QVector<Node> everyLine = engine_.processedNodes();

    // A view from inside line 150 to inside line 159, in document coordinates.
    const qreal top = doc_.documentLayout()->blockBoundingRect(block).top();
    const QTextLine first = layout->lineAt(150);
    const QTextLine last = layout->lineAt(159);
    QuickTextNodeEngine inView;
    inView.setVisibleRect(QRectF(0, top + first.y() + 2, 500, last.y() - first.y()));
    inView.addTextBlock(&doc_, block, QPointF(), Qt::black, QColor(), -1, -2);

    const QVector<Node> drawn = inView.processedNodes();
    const QVector<Node> expected = nodesOfLines(everyLine, layout, 150, 159);
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_EQ(drawn.size(), expected.size());
    for (int i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn.at(i).glyphRun.glyphIndexes(), expected.at(i).glyphRun.glyphIndexes());
        EXPECT_EQ(drawn.at(i).boundingRect, expected.at(i).boundingRect);
        EXPECT_EQ(drawn.at(i).ranges.first(), expected.at(i).ranges.first());
    }
}

TEST_F(NodeEngine, ViewBelowALongBlockDrawsNoneOfIt)
{
    const QTextBlock block = longParagraph(&doc_);
    const QRectF rect = doc_.documentLayout()->blockBoundingRect(block);
    // The visible rect starts 100 units below the block and must be set before the block is added.
    engine_.setVisibleRect(QRectF(0, rect.bottom() + 100, 500, 300));
    addBlock(block);
    EXPECT_TRUE(engine_.processedNodes().isEmpty());
}

// Every glyph of the merged runs, with its position in the head's frame.
struct Glyphs
{
    // Glyph indexes of all member runs, concatenated in member order.
    QVector<quint32> indexes;
    // Each glyph's position relative to the head node's position.
    QVector<QPointF> positions;
};

// A glyph at (3, 0) in a run at (10, 20), measured against a head at (0, 20), lands at (13, 0).
Glyphs glyphsOf(const QVector<Node> &nodes, const QVector<int> &members, const QPointF &origin)
{
    Glyphs glyphs;
    for (int i : members) {
        glyphs.indexes += nodes.at(i).glyphRun.glyphIndexes();
        for (const QPointF &p : nodes.at(i).glyphRun.positions())
            glyphs.positions << p + nodes.at(i).position - origin;
    }
    return glyphs;
}

// The runs of every line of a long paragraph, in two colours taking turns:
// two groups, each holding its runs' glyphs in order, where they were.
TEST_F(NodeEngine, MergingALongBlockKeepsEveryGlyphInPlace)
{
    // Alternating colours split the runs of a long paragraph into two groups; merging must leave
    // one head per group whose glyph run holds all the group's glyphs in order and in place, one
    // range per merged run, and a bounding rect equal to the union of the runs'.
    addBlock(longParagraph(&doc_));
    QVector<Node> nodes = engine_.processedNodes();
    ASSERT_GT(nodes.size(), 300);
    QVector<int> members[2];
    for (int i = 0; i < nodes.size(); ++i) {
        nodes[i].color = i % 2 ? Qt::red : Qt::black;
        members[i % 2] << i;
    }
    // Kept before merging, since mergeRuns rewrites the node list it is given.
    const QVector<Node> runs = nodes;

    QVector<int> pictures;
    // Heads are indexes into the merged list; the first two nodes head the black and red groups.
    const QVector<int> heads = QuickTextNodeEngine::mergeRuns(&nodes, &pictures);
    ASSERT_EQ(heads, QVector<int>({ 0, 1 }));
    EXPECT_TRUE(pictures.isEmpty());
    for (int g = 0; g < 2; ++g) {
        const Node &head = nodes.at(heads.at(g));
        const Glyphs expected = glyphsOf(runs, members[g], head.position);
        EXPECT_EQ(head.glyphRun.glyphIndexes(), expected.indexes);
        EXPECT_EQ(head.glyphRun.positions(), expected.positions);
        EXPECT_EQ(head.ranges.size(), members[g].size());
        QRectF bounds;
        for (int i : members[g])
            bounds = bounds.united(runs.at(i).boundingRect);
        EXPECT_EQ(head.boundingRect, bounds);
        // A glyph run's own bounding rect is relative to its node, hence the union shifted by the
        // head's position.
        EXPECT_EQ(head.glyphRun.boundingRect(), bounds.translated(-head.position));
    }
}

} // namespace

// ===========================================================================
// Picture textures
// ===========================================================================

namespace {

// A render context that only counts the textures it makes.
class CountingRenderContext : public QSGRenderContext
{
public:
    // No scene graph context behind it; the other overrides return nothing or fixed values.
    CountingRenderContext()
        : QSGRenderContext(nullptr)
    {
    }
    void renderNextFrame(QSGRenderer *, uint) override { }
    // Counts each call through a mutable member, since this override is const, and returns a plain
    // texture holding the image.
    QSGTexture *createTexture(const QImage &image, uint) const override
    {
        ++made;
        auto *texture = new QSGPlainTexture;
        texture->setImage(image);
        return texture;
    }
    QSGRenderer *createRenderer() override { return nullptr; }
    int maxTextureSize() const override { return 4096; }

    // Number of textures made; the cache test expects 1 after reuse and 3 at the end.
    mutable int made = 0;
};

// A 4 x 4 image of one colour, enough to make one texture.
QImage filled(QColor color)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Pass 1 asks for red twice and gets one texture. Pass 2 asks for a copy of red (same QImage cache
// key, so no new texture) and for blue. Pass 3 asks only for blue, so red is dropped and the size
// falls from 2 to 1. Changing a pixel gives blue a new key and a third texture.
TEST(TextureCache, APictureIsUploadedOnceAcrossPasses)
{
    CountingRenderContext context;
    QuickTextTextureCache cache;
    const QImage red = filled(Qt::red);
    QSGTexture *first = cache.texture(red, &context);
    EXPECT_EQ(cache.texture(red, &context), first); // twice in one pass
    cache.endPass();
    EXPECT_EQ(cache.texture(QImage(red), &context), first); // a copy shares the key
    EXPECT_EQ(context.made, 1);

    // A picture no node of a pass shows is dropped; a changed one is new.
    QImage blue = filled(Qt::blue);
    cache.texture(blue, &context);
    cache.endPass();
    EXPECT_EQ(cache.size(), 2);
    cache.texture(blue, &context);
    cache.endPass();
    EXPECT_EQ(cache.size(), 1);
    blue.setPixel(0, 0, qRgb(1, 2, 3));
    cache.texture(blue, &context);
    EXPECT_EQ(context.made, 3);
}

} // namespace
