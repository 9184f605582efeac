// The node engine's frame decorations, and the emission of everything it has
// gathered as scene-graph nodes.
#include "quicktextnodeengine.h"

#include "quicktextnode.h"
#include "mtextformatproperty.h"
#include "theme/mtheme.h"

#include <QHash>
#include <QTextDocument>
#include <QTextTable>
#include <private/qfontengine_p.h>
#include <private/qquickclipnode_p.h>
#include <private/qrawfont_p.h>
#include <private/qtextdocumentlayout_p.h>

#include "moduleoption.h"

// ===========================================================================
// Frame decorations
// ===========================================================================

void QuickTextNodeEngine::addFrameDecorations(QTextDocument *document, QTextFrame *frame)
{
    // Only a QTextDocumentLayout can report frame and table rectangles, so with any other layout
    // the cast yields null and the frame adds nothing.
    auto *layout = qobject_cast<QTextDocumentLayout *>(document->documentLayout());
    if (!layout)
        return;
    const QTextFrameFormat format = frame->frameFormat();
    auto *table = qobject_cast<QTextTable *>(frame);
    // Tables take their rectangle from tableBoundingRect and other frames from frameBoundingRect;
    // either one is moved by m_position so that it lines up with the text drawn at the same
    // offset.
    const QRectF boundingRect
        = (table ? layout->tableBoundingRect(table) : layout->frameBoundingRect(frame)).translated(m_position);

    const QBrush background = format.background();
    // A frame gets a background only when its format sets a brush. It is added before the bars and
    // table decorations of the same frame, and addToSceneGraph turns the backgrounds into nodes in
    // list order.
    if (background.style() != Qt::NoBrush)
        m_backgrounds.append({ boundingRect, background.color(), 0 });

    if (format.hasProperty(silk::FrameTypeProperty)) {
        const QString kind = format.stringProperty(silk::FrameTypeProperty);
        QRectF bar = boundingRect;
        // A quote gets a bar down the frame's left edge: three theme-scaled units wide, with
        // corners rounded by four units.
        if (kind == QLatin1String("quote")) {
            bar.setWidth(MTheme::pixelRelative(3));
            m_backgrounds.append({ bar, QColor(0x91, 0x91, 0x91), MTheme::pixelRelative(4) });
        } else if (kind == QLatin1String("blockcode") && silk::GetModuleOptionBool(silk::kOptionCodeGutter)) {
            // The code gutter is added only when the module option is on. It is a theme-scaled
            // strip, thirty units wide, down the left edge of the code frame.
            bar.setWidth(MTheme::pixelRelative(30));
            m_backgrounds.append({ bar, QColor(0xef, 0xf2, 0xf3), MTheme::pixelRelative(4) });
        }
    }
    if (table)
        addTableDecorations(document, table, boundingRect);
}

// Stripes on every second row from the header on, an outer border drawn
// inside the table and one line between each two rows and columns. Tables
// without a border get none of it.
void QuickTextNodeEngine::addTableDecorations(
    QTextDocument *document, QTextTable *table, const QRectF &boundingRect)
{
    const QTextTableFormat format = table->format();
    // A table format that never set FrameBorder gets no stripes, border or grid.
    if (!format.hasProperty(QTextFormat::FrameBorder))
        return;
    const qreal width = format.border();
    // A border this close to zero counts as none, as does the style None, so no decorations are
    // drawn.
    if (qAbs(width) <= 1e-12 || format.borderStyle() == QTextFrameFormat::BorderStyle_None)
        return;
    const QColor color = format.borderBrush().color();
    // The static cast is reached from addFrameDecorations only after its qobject_cast has
    // succeeded.
    auto *layout = static_cast<QTextDocumentLayout *>(document->documentLayout());
    const auto cellRect = [&](int row, int column) {
        return layout->tableCellBoundingRect(table, table->cellAt(row, column)).translated(m_position);
    };
    // The outer edge lies inside the table's margins. For example, a bounding rectangle spanning 0
    // to 200 with margins of 10 on each side gives an edge from 10 to 190.
    const QRectF edge = boundingRect.adjusted(
        format.leftMargin(), format.topMargin(), -format.rightMargin(), -format.bottomMargin());

    const QColor stripe(0xf8, 0xf8, 0xf8);
    // Stepping by two stripes rows 0, 2, 4 and so on, so the header row is striped and the other
    // rows alternate with it.
    for (int row = 0; row < table->rows(); row += 2) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // A cell spanning several columns is striped once.
            if (cell.isValid() && cell.column() == column)
                m_backgrounds.append({ cellRect(row, column), stripe, 0 });
        }
    }
    // Each border bar is drawn inside the edge, so the table's outer size does not grow.
    addBorder(edge, width, color);
    // There is one horizontal line under each row but the last, so 3 rows give 2 lines. Each line
    // sits at the bottom of the row's first cell, starts one border width to the left of that cell
    // and is one border narrower than the edge.
    for (int row = 0; row + 1 < table->rows(); ++row) {
        const QRectF cell = cellRect(row, 0);
        m_backgrounds.append({ QRectF(cell.left() - width, cell.bottom(), edge.width() - width, width), color, 0 });
    }
    // There is one vertical line after each column but the last, placed at the right of the
    // column's first-row cell and one border shorter than the edge.
    for (int column = 0; column + 1 < table->columns(); ++column) {
        const QRectF cell = cellRect(0, column);
        m_backgrounds.append({ QRectF(cell.right(), cell.top() - width, width, edge.height() - width), color, 0 });
    }
}

// All four bars lie inside the given rectangle. With a rectangle from 0 to 100 across, 0 to 50
// down and a width of 2, the bars are: left at x 0 to 2, top at y 0 to 2, right at x 98 to 100
// from y 2 down, and bottom at y 48 to 50.
void QuickTextNodeEngine::addBorder(const QRectF &rect, qreal width, const QColor &color)
{
    m_backgrounds.append({ QRectF(rect.left(), rect.top(), width, rect.height()), color, 0 });
    m_backgrounds.append({ QRectF(rect.left(), rect.top(), rect.width(), width), color, 0 });
    m_backgrounds.append(
        { QRectF(rect.right() - width, rect.top() + width, width, rect.height() - width), color, 0 });
    m_backgrounds.append({ QRectF(rect.left(), rect.bottom() - width, rect.width(), width), color, 0 });
}

// ===========================================================================
// Emission
// ===========================================================================

namespace {

// Runs whose four fields are all equal end up in one node. The font is compared by its engine
// pointer, so separate QRawFont objects that share an engine still match.
struct GroupKey
{
    const void *fontEngine;
    const void *clipNode;
    QRgb color;
    int selectionState;

    bool operator==(const GroupKey &other) const
    {
        return fontEngine == other.fontEngine && clipNode == other.clipNode && color == other.color
            && selectionState == other.selectionState;
    }
};

// The hash mixes exactly the fields that operator== compares, so keys that compare equal always
// hash equal.
uint qHash(const GroupKey &key, uint seed = 0)
{
    return ::qHash(key.fontEngine, seed) ^ ::qHash(key.clipNode, seed) ^ ::qHash(key.color, seed)
        ^ uint(key.selectionState);
}

// The glyphs of one group, gathered apart and written into the head's run
// once: appending to the run itself copies every glyph gathered so far on
// each append, which on a block of thousands of lines never ends.
struct GroupGlyphs
{
    QVector<quint32> indexes;
    QVector<QPointF> positions;
};

// Merged glyph positions are relative to the head's position, so each glyph is shifted by how far
// its own node sits from the head. For example, with the head at (10,20) and the node at (10,40),
// a glyph at (3,0) is stored at (3,20).
void appendRun(QuickTextNodeEngine::BinaryTreeNode *head, GroupGlyphs *glyphs,
    const QuickTextNodeEngine::BinaryTreeNode &node)
{
    const QPointF shift = node.position - head->position;
    glyphs->indexes += node.glyphRun.glyphIndexes();
    const QVector<QPointF> more = node.glyphRun.positions();
    for (const QPointF &p : more)
        glyphs->positions.append(p + shift);
    head->boundingRect = head->boundingRect.united(node.boundingRect);
    for (const auto &range : node.ranges)
        head->ranges.append(range);
}

// This is true when every range of the node lies wholly inside one range of either neighbour. A
// node with no ranges counts as covered.
bool coversAll(const QuickTextNodeEngine::BinaryTreeNode &node,
    const QuickTextNodeEngine::BinaryTreeNode *previous, const QuickTextNodeEngine::BinaryTreeNode *next)
{
    for (const auto &range : node.ranges) {
        bool covered = false;
        for (const auto *neighbour : { previous, next }) {
            if (!neighbour)
                continue;
            for (const auto &other : neighbour->ranges)
                covered = covered || (other.first <= range.first && range.second <= other.second);
        }
        if (!covered)
            return false;
    }
    return true;
}

} // namespace

// Runs of one font, clip, colour and selection state become one node: the
// first run of each group takes the glyphs of the others. Returns the group
// heads in order; pictures are listed apart.
QVector<int> QuickTextNodeEngine::mergeRuns(QVector<BinaryTreeNode> *nodes, QVector<int> *pictures)
{
    QVector<int> heads;
    QVector<GroupGlyphs> glyphs;
    QHash<GroupKey, int> groupOf;
    for (int i = 0; i < nodes->size(); ++i) {
        const BinaryTreeNode &node = nodes->at(i);
        // Pictures are never merged, and they are left out of the heads.
        if (!node.image.isNull()) {
            pictures->append(i);
            continue;
        }
        const GroupKey key { QRawFontPrivate::get(node.glyphRun.rawFont())->fontEngine, node.clipNode,
            node.color.rgba(), node.selectionState };
        const auto found = groupOf.constFind(key);
        if (found == groupOf.constEnd()) {
            // The group's number is its place in heads, which is also where its gathered glyphs
            // sit in glyphs.
            groupOf.insert(key, heads.size());
            heads.append(i);
            // The head's own glyphs start its group, so later runs are appended after them.
            glyphs.append({ node.glyphRun.glyphIndexes(), node.glyphRun.positions() });
        } else {
            appendRun(&(*nodes)[heads.at(found.value())], &glyphs[found.value()], node);
        }
    }
    // Each head's run is written once, after every run has been gathered.
    for (int g = 0; g < heads.size(); ++g) {
        BinaryTreeNode &head = (*nodes)[heads.at(g)];
        head.glyphRun.setGlyphIndexes(glyphs.at(g).indexes);
        head.glyphRun.setPositions(glyphs.at(g).positions);
        // The bounding rectangle is made relative to the head's position, in the same way as the
        // glyph positions.
        head.glyphRun.setBoundingRect(head.boundingRect.translated(-head.position));
    }
    return heads;
}

void QuickTextNodeEngine::addToSceneGraph(
    QuickTextNode *parentNode, QQuickText::TextStyle style, const QColor &styleColor)
{
    // The last line stays open until here, so it is finished first; otherwise its runs would never
    // reach the nodes.
    if (m_currentLine.isValid())
        processCurrentLine();
    QVector<int> pictures;
    const QVector<int> groups = mergeRuns(&m_processedNodes, &pictures);

    // The order in which nodes are added fixes what is drawn over what: backgrounds, then text,
    // unselected pictures, selection rectangles, decorations, selected glyphs, and finally
    // selected pictures.
    for (const BackgroundEntry &background : qAsConst(m_backgrounds)) {
        // Fully transparent backgrounds make no node.
        if (background.color.alpha() != 0)
            parentNode->addRectangleNode(background.rect, background.color, background.radius);
    }
    for (int index : groups) {
        const BinaryTreeNode &node = m_processedNodes.at(index);
        parentNode->addGlyphs(node.position, node.glyphRun, node.color, style, styleColor);
    }
    for (int index : qAsConst(pictures)) {
        const BinaryTreeNode &node = m_processedNodes.at(index);
        if (node.selectionState == Unselected)
            parentNode->addImage(node.boundingRect, node.image);
    }
    for (const QRectF &rect : qAsConst(m_selectionRects))
        parentNode->addRectangleNode(rect, m_selectionColor);
    for (const TextDecoration &line : qAsConst(m_lines))
        parentNode->addRectangleNode(line.rect, line.selectionState == Selected ? m_selectedTextColor : line.color);
    addSelectedGlyphs(parentNode, groups, style, styleColor);
    // Selected pictures are drawn above the selection and covered by the selection colour at alpha
    // 128 of 255.
    QColor veil = m_selectionColor;
    veil.setAlpha(128);
    for (int index : qAsConst(pictures)) {
        const BinaryTreeNode &node = m_processedNodes.at(index);
        if (node.selectionState == Selected) {
            parentNode->addImage(node.boundingRect, node.image);
            parentNode->addRectangleNode(node.boundingRect, veil);
        }
    }

    // Only the gathered lists are emptied. Clip nodes stay in m_clipNodes until the engine is
    // destroyed.
    m_backgrounds.clear();
    m_selectionRects.clear();
    m_lines.clear();
    m_processedNodes.clear();
}

// Selected text again, in the selected-text colour and clipped to its
// selection: the runs next to a selection are drawn again too, as their
// glyphs may reach into it.
void QuickTextNodeEngine::addSelectedGlyphs(QuickTextNode *parentNode, const QVector<int> &groups,
    QQuickText::TextStyle style, const QColor &styleColor)
{
    for (int g = 0; g < groups.size(); ++g) {
        const BinaryTreeNode &node = m_processedNodes.at(groups.at(g));
        // Several groups can share a clip node, so checking for a parent keeps it from being
        // appended to the node twice.
        if (node.clipNode && !node.clipNode->parent())
            parentNode->appendChildNode(node.clipNode);
        if (node.selectionState != Selected || !node.clipNode)
            continue;
        const BinaryTreeNode *previous = nullptr;
        // The previous neighbour is the nearest earlier group whose left edge differs from this
        // group's left edge. Groups are ordered by their first run.
        for (int p = g - 1; p >= 0 && !previous; --p) {
            const BinaryTreeNode &candidate = m_processedNodes.at(groups.at(p));
            if (!qFuzzyCompare(candidate.boundingRect.left(), node.boundingRect.left()))
                previous = &candidate;
        }
        const BinaryTreeNode *next = g + 1 < groups.size() ? &m_processedNodes.at(groups.at(g + 1)) : nullptr;
        // Only unselected neighbours are drawn again.
        if (previous && previous->selectionState != Unselected)
            previous = nullptr;
        if (next && next->selectionState != Unselected)
            next = nullptr;
        for (const BinaryTreeNode *neighbour : { previous, next }) {
            if (neighbour)
                parentNode->addGlyphs(neighbour->position, neighbour->glyphRun, m_selectedTextColor,
                    style, styleColor, node.clipNode);
        }
        // The selected group itself is drawn again only when the redrawn neighbours do not already
        // cover all of its text.
        if (!coversAll(node, previous, next))
            parentNode->addGlyphs(node.position, node.glyphRun, m_selectedTextColor, style, styleColor,
                node.clipNode);
    }
}
