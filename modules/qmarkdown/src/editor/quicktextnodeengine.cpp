/*
 * Turns laid-out text into scene-graph content for a text node. A document block or a bare text
 * layout is walked fragment by fragment and line by line, and each glyph run or inline picture
 * becomes an entry in the current line's tree, carrying its colour, background, decorations and
 * selection state. Colour changes come from the layout's format ranges, first merged into a
 * sorted, non-overlapping list, then used to cut each line's text so that each stretch has one
 * colour. A visible rectangle, when set, limits the work to the lines in view. The current block,
 * line, position and text colour are members set by the outer add calls and read by the inner ones
 * (addText, then addGlyphsForRanges, addGlyphsInRange, addGlyphRuns, addRunNode), so their order
 * matters; callers then hand the collected content to addToSceneGraph.
 */
#include "quicktextnodeengine.h"

#include "quicktextnode.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextObjectInterface>
#include <private/qquickclipnode_p.h>

#include <algorithm>
#include <functional>
#include <limits>

QuickTextNodeEngine::QuickTextNodeEngine() = default;

QuickTextNodeEngine::~QuickTextNodeEngine()
{
    // Clip nodes that were never attached to a tree have no parent and are freed here; attached
    // ones are left to their parent.
    for (QQuickDefaultClipNode *clip : qAsConst(m_clipNodes)) {
        if (!clip->parent())
            delete clip;
    }
}

// ===========================================================================
// Blocks
// ===========================================================================

void QuickTextNodeEngine::addTextBlock(QTextDocument *document, const QTextBlock &block,
    const QPointF &position, const QColor &textColor, const QColor &anchorColor, int selectionStart,
    int selectionEnd)
{
    Q_ASSERT(document);
    // position moves the block's layout rectangle into the node's coordinates; paintBlocks passes
    // minus the block's top-left, so in its own node each block starts at (0, 0).
    const QRectF blockRect = document->documentLayout()->blockBoundingRect(block).translated(position);
    // The background is recorded before the early return, so it is drawn even for a block without
    // a layout.
    addBlockBackground(block, blockRect);
    const QTextLayout *blockLayout = block.layout();
    if (!block.isValid() || !blockLayout)
        return;
    // Pre-edit (input-method composition) text lives only in the layout, not in the document, so
    // layout positions after it are shifted by its length; preeditPosition is -1 when there is
    // none.
    const int preeditLength = blockLayout->preeditAreaText().length();
    const int preeditPosition = preeditLength > 0 ? blockLayout->preeditAreaPosition() : -1;
    m_currentBlock = block;
    m_currentTextDirection = block.textDirection();
    m_anchorColor = anchorColor;
    m_textColor = textColor;
    FormatRanges colorChanges;
    // colorChanges holds the block's formats that set a foreground, background or anchor, sorted
    // and without overlaps; fragment backgrounds are added to it below.
    mergeFormats(blockLayout, &colorChanges);

    const QPointF blockPosition = blockRect.topLeft();
    if (block.textList())
        addListBullet(block, blockPosition);

    // Lines outside the visible rectangle are skipped by position: a fragment wholly outside
    // [first, second) costs only the advance of textPos.
    m_visibleText = visibleTextRange(document, block);
    // textPos follows document positions across the fragments, starting at the block's own
    // position.
    int textPos = block.position();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // Empty or invalid fragments take up no positions, so skipping them leaves textPos right.
        if (!fragment.isValid() || fragment.length() == 0)
            continue;
        // E.g. with visible range [100, 200), a fragment at 90 of length 10 ends at 100 and is
        // skipped; one at 195 is drawn, cut at 200 further down.
        if (textPos + fragment.length() <= m_visibleText.first || textPos >= m_visibleText.second) {
            textPos += fragment.length();
            continue;
        }
        const QTextCharFormat format = fragment.charFormat();
        const QFontMetricsF metrics(format.font());
        // Superscript rises by half the font height, subscript drops by a sixth, both in int
        // division: ascent 12 and descent 4 give fontHeight 16 and offsets of -8 and +2.
        const int fontHeight = int(metrics.ascent() + metrics.descent());
        if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            setPosition(blockPosition - QPointF(0, fontHeight / 2));
        else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
            setPosition(blockPosition + QPointF(0, fontHeight / 6));
        else
            setPosition(blockPosition);

        // Object replacement characters mark inline objects; such a fragment is drawn by
        // addInlineObjects, which returns the position after the fragment.
        if (fragment.text().contains(QChar::ObjectReplacementCharacter)) {
            textPos = addInlineObjects(document, block, fragment, textPos, selectionStart, selectionEnd);
            continue;
        }
        // The fragment's own foreground wins, then the anchor colour for links, then the item's
        // text colour.
        QColor color = textColor;
        if (format.foreground().style() != Qt::NoBrush)
            color = format.foreground().color();
        else if (format.isAnchor() && anchorColor.isValid())
            color = anchorColor;
        // A pre-edit inside or at either end of this fragment is drawn with it, since the layout
        // holds those extra characters there. E.g. block at 0, fragment [10, 20), pre-edit at 20
        // of length 3: fragmentEnd becomes 23.
        int fragmentEnd = textPos + fragment.length();
        if (preeditPosition >= 0 && block.position() + preeditPosition >= textPos
            && block.position() + preeditPosition <= fragmentEnd)
            fragmentEnd += preeditLength;
        // A fragment background becomes a block-relative colour range inserted in start order, so
        // the run cutting draws it as well.
        if (format.background().style() != Qt::NoBrush) {
            QTextLayout::FormatRange range;
            range.start = textPos - block.position();
            range.length = fragmentEnd - textPos;
            range.format = format;
            insertRange(&colorChanges, range);
        }
        // Drawing is limited to the visible text range, while textPos still moves past the whole
        // fragment.
        addText(block, format, color, colorChanges, qMax(textPos, m_visibleText.first),
            qMin(fragmentEnd, m_visibleText.second), selectionStart, selectionEnd);
        textPos = fragmentEnd;
    }

    // A preedit at the end of the block lies after every fragment.
    if (preeditPosition >= 0 && textPos <= block.position() + preeditPosition) {
        setPosition(blockPosition);
        // textPos is set to the pre-edit's document position, so addText draws exactly its
        // preeditLength layout positions.
        textPos = block.position() + preeditPosition;
        addText(block, block.charFormat(), textColor, colorChanges, textPos, textPos + preeditLength,
            selectionStart, selectionEnd);
    }
    setCurrentLine(QTextLine());
    m_hasContents = true;
}

void QuickTextNodeEngine::addBlockBackground(const QTextBlock &block, const QRectF &blockRect)
{
    // A block whose own character format has a background is filled as a
    // whole, also where it has no text (an empty line of a code block).
    const QBrush brush = block.charFormat().background();
    if (brush.style() != Qt::NoBrush)
        m_backgrounds.append({ blockRect, brush.color(), 0 });
}

namespace {

QString bulletText(const QTextBlock &block)
{
    // Only reached for blocks in a list, so list is not null. Numbered styles use the list's own
    // item text for this block; the other styles map to fixed characters, and any unnamed style
    // takes the default.
    const QTextList *list = block.textList();
    switch (list->format().style()) {
    case QTextListFormat::ListCircle:
        return QString(QChar(0x25E6));
    case QTextListFormat::ListSquare:
        return QString(QChar(0x25AA));
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        return list->itemText(block);
    default:
        return QString(QChar(0x2022));
    }
}

} // namespace

void QuickTextNodeEngine::addListBullet(const QTextBlock &block, const QPointF &blockPosition)
{
    const QTextLayout *blockLayout = block.layout();
    // A block without lines has nothing to hang the bullet on.
    if (blockLayout->lineCount() == 0)
        return;
    const QTextLine firstLine = blockLayout->lineAt(0);
    setCurrentLine(firstLine);
    const QRectF textRect = firstLine.naturalTextRect();
    // The bullet is placed against the first line's text: to its left for left-to-right text, to
    // its right for right-to-left text.
    QPointF pos = blockPosition + textRect.topLeft();
    if (block.textDirection() == Qt::RightToLeft)
        pos.rx() += textRect.width();

    const QFont font = block.charFormat().font();
    const QFontMetricsF metrics(font);
    const QString bullet = bulletText(block);
    // The gap is one space. For left-to-right text the bullet's width is subtracted as well, so
    // the bullet ends one space before the text; e.g. space 4 and bullet 6 give xoff -10. For
    // right-to-left text the bullet starts one space after the text's right edge.
    qreal xoff = metrics.horizontalAdvance(QLatin1Char(' '));
    if (block.textDirection() == Qt::LeftToRight)
        xoff = -xoff - metrics.horizontalAdvance(bullet);
    setPosition(pos + QPointF(xoff, 0));

    // The bullet gets its own one-line layout in the block's font at (0, 0), so its glyph runs are
    // relative to the position set above.
    QTextLayout bulletLayout(bullet, font);
    bulletLayout.beginLayout();
    QTextLine line = bulletLayout.createLine();
    line.setPosition(QPointF(0, 0));
    bulletLayout.endLayout();
    const QTextCharFormat format = block.charFormat();
    // The block's foreground colours the bullet; the previous text colour is restored afterwards,
    // so the block's text is not affected.
    const QColor savedText = m_textColor;
    if (format.foreground().style() != Qt::NoBrush)
        m_textColor = format.foreground().color();
    const QList<QGlyphRun> runs = bulletLayout.glyphRuns();
    for (const QGlyphRun &run : runs)
        addRunNode(run, Unselected, 0, bullet.length() - 1);
    m_textColor = savedText;
}

int QuickTextNodeEngine::addInlineObjects(QTextDocument *document, const QTextBlock &block,
    const QTextFragment &fragment, int textPos, int selectionStart, int selectionEnd)
{
    const QTextCharFormat format = fragment.charFormat();
    const auto *frame = qobject_cast<QTextFrame *>(document->objectForFormat(format));
    // Frame objects placed outside the flow (floating) are not drawn here; in-flow frames and
    // objects that are not frames are.
    const bool inFlow = !frame || frame->frameFormat().position() == QTextFrameFormat::InFlow;
    const QString text = fragment.text();
    // Equal pictures side by side share one fragment: draw each of them.
    for (int i = 0; inFlow && i < text.length(); ++i) {
        if (text.at(i) != QChar::ObjectReplacementCharacter)
            continue;
        const int pos = textPos + i;
        // Each character is one position, so objects outside the visible range are skipped one by
        // one.
        if (pos < m_visibleText.first || pos >= m_visibleText.second)
            continue;
        const QTextLine line = lineForPosition(block.layout(), pos - block.position());
        // The loop stops at the first position that no line holds.
        if (!line.isValid())
            break;
        if (!m_currentLine.isValid() || line.lineNumber() != m_currentLine.lineNumber())
            setCurrentLine(line);
        // selectionEnd is inclusive, as paintBlocks computes it.
        const bool selected = selectionStart <= pos && pos <= selectionEnd;
        addTextObject(block, format, selected ? Selected : Unselected, document, pos);
    }
    // Returns the position after the whole fragment, whether or not every object was drawn.
    return textPos + text.length();
}

// The document positions [first, second) of the block's lines in the
// visible rectangle, or every position when there is no such rectangle or a
// pre-edit shifts the layout's positions against the document's.
QPair<int, int> QuickTextNodeEngine::visibleTextRange(QTextDocument *document, const QTextBlock &block) const
{
    // The widest range; comparing against it never excludes a position.
    const QPair<int, int> everything(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    const QTextLayout *layout = block.layout();
    const int lines = layout->lineCount();
    // A null rectangle means no visible area was set. A pre-edit makes layout positions differ
    // from document positions, so no narrowing is tried.
    if (m_visibleRect.isNull() || lines == 0 || !layout->preeditAreaText().isEmpty())
        return everything;
    // Lines are drawn at the block's top plus their own y, as addText does.
    const qreal top = document->documentLayout()->blockBoundingRect(block).top();
    // Binary search for the first line index in [from, lines) where past becomes true; past must
    // be false and then true along the lines, which holds because each line lies below the one
    // before. Returns lines when no line matches.
    const auto firstLineWhere = [&](int from, const std::function<bool(const QTextLine &)> &past) {
        int low = from;
        int high = lines;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (past(layout->lineAt(middle)))
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    };
    // First line whose bottom reaches the rectangle's top.
    const int first = firstLineWhere(0, [&](const QTextLine &line) {
        return top + line.y() + line.height() >= m_visibleRect.top();
    });
    const int end = firstLineWhere(first, [&](const QTextLine &line) {
        return top + line.y() > m_visibleRect.bottom();
    });
    // No line is in view: an empty range at the block's start, so every fragment is skipped.
    if (first >= end)
        return { block.position(), block.position() };
    const QTextLine last = layout->lineAt(end - 1);
    // A range that reaches the block's first or last line is left open on that side, so nothing at
    // that end of the block is cut.
    return { first == 0 ? everything.first : block.position() + layout->lineAt(first).textStart(),
        end == lines ? everything.second : block.position() + last.textStart() + last.textLength() };
}

// The line holding a layout position, as QTextLayout::lineForTextPosition
// finds it, but by halving: that one walks the lines from the first, which
// for every line of a block of thousands is quadratic.
QTextLine QuickTextNodeEngine::lineForPosition(const QTextLayout *layout, int position)
{
    int low = 0;
    // Finds the last line whose start is at or before position; taking the upper middle makes low
    // move up each time, so the loop ends.
    int high = layout->lineCount() - 1;
    if (high < 0)
        return QTextLine();
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (layout->lineAt(middle).textStart() <= position)
            low = middle;
        else
            high = middle - 1;
    }
    const QTextLine line = layout->lineAt(low);
    // Positions between lines or past the last line fall back to Qt's own linear lookup.
    if (position >= line.textStart() && position < line.textStart() + line.textLength())
        return line;
    return layout->lineForTextPosition(position);
}

// ===========================================================================
// Text runs
// ===========================================================================

int QuickTextNodeEngine::addText(const QTextBlock &block, const QTextCharFormat &format,
    const QColor &textColor, const FormatRanges &colorChanges, int textPos, int fragmentEnd,
    int selectionStart, int selectionEnd)
{
    // The format's foreground overrides the colour passed in; colour ranges may override it again
    // for single stretches.
    m_textColor = format.foreground().style() != Qt::NoBrush ? format.foreground().color() : textColor;
    while (textPos < fragmentEnd) {
        const int blockRelative = textPos - block.position();
        // One iteration per line that the text spans, each drawing the part of the text on that
        // line.
        const QTextLine line = lineForPosition(block.layout(), blockRelative);
        if (!line.isValid())
            break;
        if (!m_currentLine.isValid() || line.lineNumber() != m_currentLine.lineNumber())
            setCurrentLine(line);
        // Document position where the line ends. E.g. block at 100, line textStart 40 and
        // textLength 30 give 170, so text from 150 to 200 draws 20 positions on this line and the
        // rest on the next.
        const int lineEnd = block.position() + line.textStart() + line.textLength();
        const int length = qMin(lineEnd, fragmentEnd) - textPos;
        // Without progress the loop would repeat forever, so it stops.
        if (length <= 0)
            break;
        // The selection bounds are made block-relative to match the ranges and the line's
        // positions.
        addGlyphsForRanges(colorChanges, blockRelative, blockRelative + length,
            selectionStart - block.position(), selectionEnd - block.position());
        textPos += length;
    }
    // Returns the requested end, even when a missing line stopped the walk early.
    return fragmentEnd;
}

void QuickTextNodeEngine::addGlyphsForRanges(
    const FormatRanges &ranges, int start, int end, int selectionStart, int selectionEnd)
{
    // Walks the sorted, non-overlapping ranges once, drawing the gaps in the default colours and
    // each range in its own. E.g. text [0, 10) with one range [3, 6): [0, 3) plain, [3, 6)
    // coloured, [6, 10) plain.
    int current = start;
    for (const QTextLayout::FormatRange &range : ranges) {
        const int rangeEnd = range.start + range.length;
        // Ranges that end before the current point lie behind; a range starting at or after end,
        // and every range after it, lies beyond.
        if (rangeEnd <= current)
            continue;
        if (range.start >= end)
            break;
        if (range.start > current) {
            addGlyphsInRange(current, range.start - current, QColor(), QColor(), selectionStart, selectionEnd);
            current = range.start;
        }
        // An invalid colour keeps the current one; anchors without their own foreground take the
        // anchor colour.
        QColor color;
        if (range.format.hasProperty(QTextFormat::ForegroundBrush))
            color = range.format.foreground().color();
        else if (range.format.isAnchor())
            color = m_anchorColor;
        QColor background;
        if (range.format.hasProperty(QTextFormat::BackgroundBrush))
            background = range.format.background().color();
        const int stop = qMin(rangeEnd, end);
        addGlyphsInRange(current, stop - current, color, background, selectionStart, selectionEnd);
        current = stop;
    }
    if (current < end)
        addGlyphsInRange(current, end - current, QColor(), QColor(), selectionStart, selectionEnd);
}

void QuickTextNodeEngine::addGlyphsInRange(int rangeStart, int rangeLength, const QColor &color,
    const QColor &backgroundColor, int selectionStart, int selectionEnd)
{
    // The colours are set only for this range and restored at the end, so a range's colour never
    // leaks into the next.
    const QColor savedText = m_textColor;
    const QColor savedBackground = m_backgroundColor;
    if (color.isValid())
        m_textColor = color;
    if (backgroundColor.isValid())
        m_backgroundColor = backgroundColor;

    const int rangeEnd = rangeStart + rangeLength; // exclusive
    // The selection end is inclusive; -1, or a start past the end, means no selection. E.g. range
    // [10, 20) with selection 12 to 14 gives unselected [10, 12), selected [12, 15) and unselected
    // [15, 20).
    const bool hasSelection = selectionEnd >= 0 && selectionStart <= selectionEnd;
    if (!hasSelection || selectionStart >= rangeEnd || selectionEnd < rangeStart) {
        addGlyphRuns(rangeStart, rangeLength, Unselected);
    } else {
        const int selectedStart = qMax(selectionStart, rangeStart);
        const int selectedEnd = qMin(selectionEnd + 1, rangeEnd);
        // Empty pieces are dropped by the length check in addGlyphRuns.
        addGlyphRuns(rangeStart, selectedStart - rangeStart, Unselected);
        addGlyphRuns(selectedStart, selectedEnd - selectedStart, Selected);
        addGlyphRuns(selectedEnd, rangeEnd - selectedEnd, Unselected);
    }
    m_textColor = savedText;
    m_backgroundColor = savedBackground;
}

void QuickTextNodeEngine::addGlyphRuns(int start, int length, SelectionState state)
{
    // A current line is required, because the runs are taken from it by layout position.
    if (length <= 0 || !m_currentLine.isValid())
        return;
    const QList<QGlyphRun> runs = m_currentLine.glyphRuns(start, length);
    for (const QGlyphRun &run : runs) {
        // first and last are the inclusive layout positions of the piece; each selected run that
        // is drawn records that the engine has a selection.
        if (addRunNode(run, state, start, start + length - 1) && state == Selected)
            m_hasSelection = true;
    }
}

bool QuickTextNodeEngine::addRunNode(const QGlyphRun &run, SelectionState state, int first, int last)
{
    BinaryTreeNode node;
    node.glyphRun = run;
    node.boundingRect = run.boundingRect().translated(m_position);
    // Runs with no area add nothing and return false.
    if (qFuzzyIsNull(node.boundingRect.width()) || qFuzzyIsNull(node.boundingRect.height()))
        return false;
    node.selectionState = state;
    // Decorations come from the run's font flags, plus a background flag when a background colour
    // is set.
    node.decorations = (run.underline() ? Underline : NoDecoration)
        | (run.overline() ? Overline : NoDecoration) | (run.strikeOut() ? StrikeOut : NoDecoration)
        | (m_backgroundColor.isValid() ? Background : NoDecoration);
    node.color = m_textColor;
    node.backgroundColor = m_backgroundColor;
    node.position = m_position;
    // The ascent is kept so that an inline object that follows can sit on this run's baseline.
    node.ascent = run.rawFont().ascent();
    node.ranges.append(qMakePair(first, last));
    insertNode(&m_currentLineTree, node);
    return true;
}

// ===========================================================================
// Inline objects
// ===========================================================================

namespace {

QImage imageOfResource(const QVariant &value)
{
    // A resource stored as raw bytes is decoded; any other value is converted to an image.
    if (value.userType() == QMetaType::QByteArray)
        return QImage::fromData(value.toByteArray());
    return qvariant_cast<QImage>(value);
}

// The picture of an inline object; for objects other than pictures the
// handler draws one.
QImage objectImage(QTextObjectInterface *handler, QTextDocument *document, int pos,
    const QTextCharFormat &format, const QSizeF &size)
{
    // Pictures come from the document's image resources, looked up by the format's name.
    if (format.objectType() == QTextFormat::ImageObject)
        return imageOfResource(
            document->resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name())));
    // Other objects are drawn by their handler into a transparent image of their intrinsic size;
    // an empty size gives no image.
    if (size.isEmpty())
        return QImage();
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    handler->drawObject(&painter, image.rect(), document, pos, format);
    return image;
}

} // namespace

void QuickTextNodeEngine::addTextObject(const QTextBlock &block, const QTextCharFormat &format,
    SelectionState state, QTextDocument *document, int pos)
{
    QTextObjectInterface *handler = document->documentLayout()->handlerForObject(format.objectType());
    // Object types without a handler are not drawn.
    if (!handler)
        return;
    const QSizeF size = handler->intrinsicSize(document, pos, format);
    const QImage image = objectImage(handler, document, pos, format, size);
    if (image.isNull())
        return; // a missing picture leaves its space empty
    // Uses the current line when one is set, otherwise the line that holds the position.
    const QTextLine line = m_currentLine.isValid()
        ? m_currentLine
        : block.layout()->lineForTextPosition(pos - block.position());

    // ascent is how far the object reaches above the baseline. By default the object rests on the
    // baseline, AlignTop lines its top up with the line's top, and AlignBottom lets it hang below
    // by the line's descent; AlignMiddle is placed separately below.
    qreal ascent = size.height();
    switch (format.verticalAlignment()) {
    case QTextCharFormat::AlignTop:
        ascent = line.ascent();
        break;
    case QTextCharFormat::AlignBottom:
        ascent = size.height() - line.descent();
        break;
    case QTextCharFormat::AlignMiddle:
        ascent = 0;
        break;
    default:
        break;
    }

    // The rectangle starts at the pen position and is then moved against the line or against the
    // run before it.
    QRectF rect(m_position, size);
    if (format.verticalAlignment() == QTextCharFormat::AlignMiddle) {
        // Centred on the line, or on the run just before it.
        if (m_currentLineTree.isEmpty()) {
            const QRectF lineRect = line.rect();
            rect.moveTopLeft(m_position + lineRect.topLeft()
                + QPointF(0, (lineRect.height() - size.height()) / 2));
        } else {
            // After a run, the object follows that run's right edge, centred on the run's height.
            const QRectF last = m_currentLineTree.last().boundingRect;
            rect.moveTopLeft(last.topRight() + QPointF(0, (last.height() - size.height()) / 2));
        }
    } else if (m_currentLineTree.isEmpty()) {
        // y puts the object's top where its ascent reaches the baseline. E.g. line ascent 14 and a
        // 20-high picture at default alignment give y = -6, six above the line's top.
        const qreal y = line.ascent() - ascent;
        if (m_currentTextDirection == Qt::RightToLeft)
            rect.moveTopRight(m_position + line.rect().topRight() + QPointF(0, y));
        else
            rect.moveTopLeft(m_position + line.position() + QPointF(0, y));
    } else {
        // On the baseline of the run before it.
        const BinaryTreeNode &last = m_currentLineTree.last();
        // After a right-to-left run the object goes to its left; after a left-to-right run it goes
        // to its right.
        if (last.glyphRun.isRightToLeft())
            rect.moveTopRight(last.boundingRect.topLeft() + QPointF(0, last.ascent - ascent));
        else
            rect.moveTopLeft(last.boundingRect.topRight() + QPointF(0, last.ascent - ascent));
    }

    BinaryTreeNode node;
    node.boundingRect = rect;
    node.selectionState = state;
    node.image = image;
    node.position = m_position;
    node.ascent = ascent;
    const int linePos = pos - block.position();
    // The object covers one position, stored as an inclusive range of itself.
    node.ranges.append(qMakePair(linePos, linePos));
    insertNode(&m_currentLineTree, node);
    m_hasContents = true;
}

// ===========================================================================
// Text layouts
// ===========================================================================

void QuickTextNodeEngine::addTextLayout(const QPointF &position, QTextLayout *layout,
    int selectionStart, int selectionEnd, int firstLine, int lineCount)
{
    setPosition(position);
    // There is no block: positions are the layout's own, and the selection bounds are read as
    // such.
    m_currentBlock = QTextBlock();
    m_currentTextDirection = layout->textOption().textDirection();
    FormatRanges colorChanges;
    mergeFormats(layout, &colorChanges);
    const int preeditLength = layout->preeditAreaText().length();
    const int preeditPosition = layout->preeditAreaPosition();
    const int lastLine = lineCount < 0 ? layout->lineCount() : qMin(firstLine + lineCount, layout->lineCount());
    for (int i = qMax(0, firstLine); i < lastLine; ++i) {
        const QTextLine line = layout->lineAt(i);
        const int start = line.textStart();
        int end = start + line.textLength();
        // The line that holds the pre-edit position has its range widened by the pre-edit's
        // length.
        if (preeditLength > 0 && preeditPosition >= start && preeditPosition < end)
            end += preeditLength;
        setCurrentLine(line);
        addGlyphsForRanges(colorChanges, start, end, selectionStart, selectionEnd);
    }
    setCurrentLine(QTextLine());
    m_hasContents = true;
}

// ===========================================================================
// Colour changes
// ===========================================================================

void QuickTextNodeEngine::insertRange(FormatRanges *ranges, const QTextLayout::FormatRange &range)
{
    // upper_bound on start keeps the list sorted and puts the new range after any with the same
    // start, so equal starts keep their insertion order.
    const auto at = std::upper_bound(ranges->begin(), ranges->end(), range.start,
        [](int start, const QTextLayout::FormatRange &r) { return start < r.start; });
    ranges->insert(at, range);
}

void QuickTextNodeEngine::mergeFormats(const QTextLayout *layout, FormatRanges *mergedFormats)
{
    if (!layout)
        return;
    // formats() returns a copy, which is sorted here without touching the layout; stable_sort
    // keeps formats with equal starts in their original order.
    QVector<QTextLayout::FormatRange> formats = layout->formats();
    std::stable_sort(formats.begin(), formats.end(),
        [](const QTextLayout::FormatRange &a, const QTextLayout::FormatRange &b) { return a.start < b.start; });
    for (const QTextLayout::FormatRange &range : qAsConst(formats)) {
        // Only formats that change colour or mark links matter for cutting the runs.
        if (!range.format.hasProperty(QTextFormat::ForegroundBrush)
            && !range.format.hasProperty(QTextFormat::BackgroundBrush) && !range.format.isAnchor())
            continue;
        // A range that does not overlap the last merged one is appended as it is.
        if (mergedFormats->isEmpty()
            || mergedFormats->last().start + mergedFormats->last().length <= range.start) {
            mergedFormats->append(range);
            continue;
        }
        // Overlap: the shared stretch carries both formats.
        const QTextLayout::FormatRange previous = mergedFormats->last();
        mergedFormats->removeLast();
        const int previousEnd = previous.start + previous.length;
        const int rangeEnd = range.start + range.length;
        // Split into head (the previous range only), shared (both, the later format merged over
        // the earlier) and tail (whichever range reaches further). E.g. previous [0, 10) red and
        // range [4, 6) blue: head [0, 4) red, shared [4, 6) with blue over red, tail [6, 10) red.
        QTextLayout::FormatRange head = previous;
        head.length = range.start - previous.start;
        QTextLayout::FormatRange shared;
        shared.start = range.start;
        shared.length = qMin(previousEnd, rangeEnd) - range.start;
        shared.format = previous.format;
        shared.format.merge(range.format);
        QTextLayout::FormatRange tail = previousEnd > rangeEnd ? previous : range;
        tail.start = qMin(previousEnd, rangeEnd);
        tail.length = qMax(previousEnd, rangeEnd) - tail.start;
        // Empty parts are dropped; e.g. there is no head when both ranges start at the same
        // position.
        for (const QTextLayout::FormatRange &part : { head, shared, tail }) {
            if (part.length > 0)
                mergedFormats->append(part);
        }
    }
}
