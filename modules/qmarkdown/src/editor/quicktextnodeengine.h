#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QVarLengthArray>
#include <QVector>
#include <private/qquicktext_p.h>

class QQuickDefaultClipNode;
class QTextDocument;
class QTextFrame;
class QTextTable;
class QuickTextNode;

// Turns text blocks, text layouts and frames into scene-graph nodes for one
// paint. Glyph runs are ordered left to right within each line, coloured by
// their format and the selection, and merged so that runs of one font, colour
// and selection state make one glyph node. Beyond plain rich text it draws
// the quote bar, the code-block gutter, striped and ruled tables, rounded
// backgrounds, whole-block backgrounds and selections as tall as the block's
// line spacing.
//
// Made, filled and emptied within one paint, where the scene graph calls the
// item's paint-node update (the GUI thread waits meanwhile); the document and
// its layout are only read.
class QuickTextNodeEngine
{
public:
    enum Decoration { NoDecoration = 0x0, Underline = 0x1, Overline = 0x2, StrikeOut = 0x4, Background = 0x8 };
    Q_DECLARE_FLAGS(Decorations, Decoration)

    enum SelectionState { Unselected, Selected };

    // One glyph run, or one inline picture, in a line.
    struct BinaryTreeNode
    {
        QGlyphRun glyphRun;
        QRectF boundingRect;
        SelectionState selectionState = Unselected;
        QQuickDefaultClipNode *clipNode = nullptr;
        Decorations decorations = NoDecoration;
        QColor color;
        QColor backgroundColor;
        QPointF position;
        QImage image; // pictures only
        qreal ascent = 0;
        int leftChildIndex = -1;
        int rightChildIndex = -1;
        // Layout positions [first, last] of the text the node draws.
        QVarLengthArray<QPair<int, int>, 1> ranges;
    };

    struct BackgroundEntry
    {
        QRectF rect;
        QColor color;
        qreal radius = 0;
    };

    // An underline, overline or strike-out, placed.
    struct TextDecoration
    {
        SelectionState selectionState = Unselected;
        QRectF rect;
        QColor color;
    };

    QuickTextNodeEngine();
    ~QuickTextNodeEngine();
    QuickTextNodeEngine(const QuickTextNodeEngine &) = delete;
    QuickTextNodeEngine &operator=(const QuickTextNodeEngine &) = delete;

    void setTextColor(const QColor &color) { m_textColor = color; }
    void setSelectedTextColor(const QColor &color) { m_selectedTextColor = color; }
    void setSelectionColor(const QColor &color) { m_selectionColor = color; }
    void setAnchorColor(const QColor &color) { m_anchorColor = color; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    // Offset added to everything drawn.
    void setPosition(const QPointF &position) { m_position = position; }
    // Lines of a block wholly outside this rectangle, in document
    // coordinates, are left out; a null rectangle (the default) leaves out
    // nothing. A block of thousands of lines then costs its lines in view.
    void setVisibleRect(const QRectF &rect) { m_visibleRect = rect; }
    bool hasContents() const { return m_hasContents; }

    // Adds one block; the selection bounds are document positions, the end
    // inclusive (an end below 0 or below the start means no selection).
    void addTextBlock(QTextDocument *document, const QTextBlock &block, const QPointF &position,
        const QColor &textColor, const QColor &anchorColor, int selectionStart, int selectionEnd);
    // Adds the frame's background and, by its kind, the quote bar or the
    // code gutter; tables with a border also get stripes and a grid.
    void addFrameDecorations(QTextDocument *document, QTextFrame *frame);
    // Adds lines of a laid-out text layout (all from firstLine on when
    // lineCount < 0); the selection bounds are layout positions.
    void addTextLayout(const QPointF &position, QTextLayout *layout, int selectionStart,
        int selectionEnd, int firstLine = 0, int lineCount = -1);
    // Turns everything gathered into child nodes of parentNode, then forgets it.
    void addToSceneGraph(QuickTextNode *parentNode, QQuickText::TextStyle style = QQuickText::Normal,
        const QColor &styleColor = QColor());

    // What has been gathered and not yet turned into nodes, for tests: lines
    // reach these lists once finished (addTextBlock finishes its last line).
    const QList<BackgroundEntry> &backgrounds() const { return m_backgrounds; }
    const QList<QRectF> &selectionRects() const { return m_selectionRects; }
    const QList<TextDecoration> &textDecorations() const { return m_lines; }
    const QVector<BinaryTreeNode> &processedNodes() const { return m_processedNodes; }
    // Runs of one font, clip node, colour and selection state become one
    // node: the first run of each group takes the glyphs, bounds and ranges
    // of the others. Returns the indexes of the group heads in order and
    // lists pictures apart; cost linear in the glyphs.
    static QVector<int> mergeRuns(QVector<BinaryTreeNode> *nodes, QVector<int> *pictures);

private:
    using LineTree = QVarLengthArray<BinaryTreeNode, 16>;
    using FormatRanges = QVarLengthArray<QTextLayout::FormatRange>;
    struct LineState;

    // Blocks and fragments (quicktextnodeengine.cpp).
    void addBlockBackground(const QTextBlock &block, const QRectF &blockRect);
    void addListBullet(const QTextBlock &block, const QPointF &blockPosition);
    int addInlineObjects(QTextDocument *document, const QTextBlock &block, const QTextFragment &fragment,
        int textPos, int selectionStart, int selectionEnd);
    int addText(const QTextBlock &block, const QTextCharFormat &format, const QColor &textColor,
        const FormatRanges &colorChanges, int textPos, int fragmentEnd, int selectionStart,
        int selectionEnd);
    void addGlyphsForRanges(const FormatRanges &ranges, int start, int end, int selectionStart,
        int selectionEnd);
    void addGlyphsInRange(int rangeStart, int rangeLength, const QColor &color,
        const QColor &backgroundColor, int selectionStart, int selectionEnd);
    void addGlyphRuns(int start, int length, SelectionState state);
    bool addRunNode(const QGlyphRun &run, SelectionState state, int first, int last);
    void addTextObject(const QTextBlock &block, const QTextCharFormat &format, SelectionState state,
        QTextDocument *document, int pos);
    void setCurrentLine(const QTextLine &line);
    QPair<int, int> visibleTextRange(QTextDocument *document, const QTextBlock &block) const;
    static QTextLine lineForPosition(const QTextLayout *layout, int position);
    static void mergeFormats(const QTextLayout *layout, FormatRanges *mergedFormats);
    static void insertRange(FormatRanges *ranges, const QTextLayout::FormatRange &range);

    // Lines (quicktextnodeengine.cpp).
    void processCurrentLine();
    void closeDecorations(LineState *state, const BinaryTreeNode *node);
    void advanceSelection(LineState *state, BinaryTreeNode *node);
    void finishStretch(LineState *state);
    void openDecorations(LineState *state, const BinaryTreeNode &node);
    void addTextDecorations(const QList<TextDecoration> &textDecorations, qreal offset, qreal thickness);
    static void insertNode(LineTree *tree, const BinaryTreeNode &node);
    static void inOrder(const LineTree &tree, QVarLengthArray<int> *sortedIndexes);

    // Frames and output (quicktextnodeengineoutput.cpp).
    void addTableDecorations(QTextDocument *document, QTextTable *table, const QRectF &boundingRect);
    void addBorder(const QRectF &rect, qreal width, const QColor &color);
    void addSelectedGlyphs(QuickTextNode *parentNode, const QVector<int> &groups,
        QQuickText::TextStyle style, const QColor &styleColor);

    QColor m_selectionColor;
    QColor m_textColor;
    QColor m_backgroundColor;
    QColor m_selectedTextColor;
    QColor m_anchorColor;
    QPointF m_position;
    QRectF m_visibleRect;
    // Document positions of the current block's lines in view.
    QPair<int, int> m_visibleText;

    QTextLine m_currentLine;
    QTextBlock m_currentBlock;
    Qt::LayoutDirection m_currentTextDirection = Qt::LeftToRight;

    QList<BackgroundEntry> m_backgrounds;
    QList<QRectF> m_selectionRects;
    LineTree m_currentLineTree;
    QList<TextDecoration> m_lines;
    QVector<BinaryTreeNode> m_processedNodes;
    // Clip nodes made for selected stretches; those that never got a parent
    // are deleted with the engine.
    QVector<QQuickDefaultClipNode *> m_clipNodes;

    bool m_hasSelection = false;
    bool m_hasContents = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(QuickTextNodeEngine::Decorations)
