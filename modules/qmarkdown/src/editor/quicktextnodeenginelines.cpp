// The lines of the node engine: runs are kept in a small binary tree ordered
// by their left edge while a line is built; finishing the line walks them
// left to right to form selection stretches and decoration rows.
#include "quicktextnodeengine.h"

#include <QRawFont>
#include <private/qquickclipnode_p.h>

// What the walk over one line carries from node to node.
struct QuickTextNodeEngine::LineState
{
    QList<TextDecoration> pendingUnderlines;
    QList<TextDecoration> pendingOverlines;
    QList<TextDecoration> pendingStrikeOuts;
    qreal underlineOffset = 0;
    qreal underlineThickness = 0;
    qreal overlineOffset = 0;
    qreal overlineThickness = 0;
    qreal strikeOutOffset = 0;
    qreal strikeOutThickness = 0;

    // The previous node's decorations and colours.
    Decorations decorations = NoDecoration;
    QRectF decorationRect;
    QColor color;
    QColor backgroundColor;

    // The stretch of nodes with one selection state.
    SelectionState selectionState = Unselected;
    QRectF stretchRect;
    QQuickDefaultClipNode *clipNode = nullptr;
};

void QuickTextNodeEngine::setCurrentLine(const QTextLine &line)
{
    if (m_currentLine.isValid())
        processCurrentLine();
    m_currentLine = line;
}

void QuickTextNodeEngine::insertNode(LineTree *tree, const BinaryTreeNode &node)
{
    const int newIndex = tree->size();
    tree->append(node);
    int index = 0;
    while (index != newIndex) {
        BinaryTreeNode &parent = (*tree)[index];
        // Equal left edges go right, so runs keep the order they came in.
        int &child = node.boundingRect.left() < parent.boundingRect.left() ? parent.leftChildIndex
                                                                          : parent.rightChildIndex;
        if (child < 0)
            child = newIndex;
        index = child;
    }
}

void QuickTextNodeEngine::inOrder(const LineTree &tree, QVarLengthArray<int> *sortedIndexes)
{
    QVarLengthArray<int, 16> stack;
    int current = tree.isEmpty() ? -1 : 0;
    while (current >= 0 || !stack.isEmpty()) {
        while (current >= 0) {
            stack.append(current);
            current = tree.at(current).leftChildIndex;
        }
        current = stack.last();
        stack.removeLast();
        sortedIndexes->append(current);
        current = tree.at(current).rightChildIndex;
    }
}

void QuickTextNodeEngine::processCurrentLine()
{
    if (m_currentLineTree.isEmpty())
        return;
    QVarLengthArray<int> order;
    inOrder(m_currentLineTree, &order);
    LineState state;
    // One step per node, left to right, and a last one without a node that
    // closes what is still open.
    for (int i = 0; i <= order.size(); ++i) {
        BinaryTreeNode *node = i < order.size() ? &m_currentLineTree[order.at(i)] : nullptr;
        closeDecorations(&state, node);
        advanceSelection(&state, node);
        if (node) {
            openDecorations(&state, *node);
            m_processedNodes.append(*node);
        }
    }
    addTextDecorations(state.pendingUnderlines, state.underlineOffset, state.underlineThickness);
    addTextDecorations(state.pendingOverlines, state.overlineOffset, state.overlineThickness);
    addTextDecorations(state.pendingStrikeOuts, state.strikeOutOffset, state.strikeOutThickness);
    m_currentLineTree.clear();
    m_currentLine = QTextLine();
    m_hasSelection = false;
}

// The previous node's decorations end where this node begins (at its own
// right edge at the end of the line), and span the line's height for now.
void QuickTextNodeEngine::closeDecorations(LineState *state, const BinaryTreeNode *node)
{
    if (state->decorations == NoDecoration)
        return;
    QRectF rect = state->decorationRect;
    rect.moveTop(m_position.y() + m_currentLine.y());
    rect.setHeight(m_currentLine.height());
    if (node)
        rect.setRight(node->boundingRect.left());
    const TextDecoration decoration { state->selectionState, rect, state->color };
    if (state->decorations & Underline)
        state->pendingUnderlines.append(decoration);
    if (state->decorations & Overline)
        state->pendingOverlines.append(decoration);
    if (state->decorations & StrikeOut)
        state->pendingStrikeOuts.append(decoration);
    if (state->decorations & Background)
        m_backgrounds.append({ rect, state->backgroundColor, 0 });
}

void QuickTextNodeEngine::advanceSelection(LineState *state, BinaryTreeNode *node)
{
    if (node && node->selectionState == state->selectionState) {
        state->stretchRect = state->stretchRect.united(node->boundingRect);
        node->clipNode = state->clipNode;
        return;
    }
    finishStretch(state);
    if (!node)
        return;
    state->selectionState = node->selectionState;
    state->stretchRect = node->boundingRect;
    if (state->stretchRect.isNull())
        state->stretchRect.setSize(QSizeF(1, 1));
    state->clipNode = nullptr;
    // Selected text is drawn again in the selected-text colour, clipped to
    // its stretch.
    if (node->selectionState == Selected && m_hasSelection) {
        state->clipNode = new QQuickDefaultClipNode(QRectF());
        m_clipNodes.append(state->clipNode);
    }
    node->clipNode = state->clipNode;
}

void QuickTextNodeEngine::finishStretch(LineState *state)
{
    if (state->selectionState != Selected)
        return;
    // The selection fills the block's extra line spacing too, half above and
    // half below the line, so that selected lines join up.
    const qreal spacing = m_currentBlock.isValid()
        ? m_currentBlock.blockFormat().doubleProperty(QTextFormat::LineHeight)
        : 0;
    QRectF rect = state->stretchRect;
    rect.moveTop(m_position.y() + m_currentLine.y() - spacing / 2);
    rect.setHeight(m_currentLine.height() + spacing);
    m_selectionRects.append(rect);
    if (QQuickDefaultClipNode *clip = state->clipNode) {
        clip->setIsRectangular(true);
        clip->setClipRect(rect);
        clip->setRect(rect);
        clip->update();
    }
}

void QuickTextNodeEngine::openDecorations(LineState *state, const BinaryTreeNode &node)
{
    // A row of underlined runs shares one line, as thick as the thickest.
    if (!(node.decorations & Underline)) {
        addTextDecorations(state->pendingUnderlines, state->underlineOffset, state->underlineThickness);
        state->pendingUnderlines.clear();
        state->underlineThickness = 0;
    }
    addTextDecorations(state->pendingOverlines, state->overlineOffset, state->overlineThickness);
    state->pendingOverlines.clear();
    addTextDecorations(state->pendingStrikeOuts, state->strikeOutOffset, state->strikeOutThickness);
    state->pendingStrikeOuts.clear();

    if (node.image.isNull()) {
        const QRawFont font = node.glyphRun.rawFont();
        if ((node.decorations & Underline) && font.lineThickness() > state->underlineThickness) {
            state->underlineThickness = font.lineThickness();
            state->underlineOffset = font.underlinePosition();
        }
        if (node.decorations & Overline) {
            state->overlineOffset = -font.ascent();
            state->overlineThickness = font.lineThickness();
        }
        if (node.decorations & StrikeOut) {
            state->strikeOutOffset = -font.ascent() / 3;
            state->strikeOutThickness = font.lineThickness();
        }
    }
    state->decorations = node.decorations;
    state->decorationRect = node.boundingRect;
    state->color = node.color;
    state->backgroundColor = node.backgroundColor;
}

void QuickTextNodeEngine::addTextDecorations(
    const QList<TextDecoration> &textDecorations, qreal offset, qreal thickness)
{
    const qreal leading = m_currentLine.leadingIncluded() ? m_currentLine.leading() : 0;
    for (TextDecoration decoration : textDecorations) {
        decoration.rect.moveTop(qRound(decoration.rect.y() + m_currentLine.ascent() + leading + offset));
        decoration.rect.setHeight(thickness);
        m_lines.append(decoration);
    }
}
