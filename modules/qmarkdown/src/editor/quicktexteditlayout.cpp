// The text edit item: size, alignment, paddings, the cursor delegate and the
// bookkeeping that follows document changes.
#include "quicktextedit.h"
#include "quicktextedit_p.h"

#include "quicktextcontrol.h"
#include "quicktextdocument.h"
#include "quicktextutil.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QQmlComponent>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

// ===========================================================================
// Size
// ===========================================================================

void QuickTextEdit::updateSize()
{
    Q_D(QuickTextEdit);
    if (!isComponentComplete()) {
        d->dirty = true;
        return;
    }
    // This starts as the ideal width at the current text width. It stays the implicit width when
    // no width is set.
    qreal newWidth = d->document->idealWidth();
    if (widthValid()) {
        // The signal is emitted first. A listener that reads implicitWidth calls getImplicitWidth,
        // which sets requireImplicitWidth and runs this function again, so the outer call returns
        // and the work is not done twice.
        if (!d->requireImplicitWidth) {
            emit implicitWidthChanged();
            // Whoever read the implicit width has run this function already.
            if (d->requireImplicitWidth)
                return;
        }
        if (d->requireImplicitWidth) {
            // The natural width is measured unwrapped, with text width -1, so the implicit width
            // does not depend on the current width. The text width is set back below.
            d->document->setTextWidth(-1);
            const qreal naturalWidth = d->document->idealWidth();
            const bool wasInLayout = d->inLayout;
            // While inLayout is set, geometryChanged skips relayout, because setImplicitWidth may
            // resize the item. If the flag was already set on entry, this call is nested inside
            // another pass.
            d->inLayout = true;
            if (d->isImplicitResizeEnabled())
                setImplicitWidth(naturalWidth + leftPadding() + rightPadding());
            d->inLayout = wasInLayout;
            if (d->inLayout)
                return; // a binding loop; Qt Quick warns about it
        }
        // With an explicit width, text wraps to the inner width. A width of 200 with paddings of
        // 10 and 10 gives a text width of 180.
        const qreal textWidth = width() - leftPadding() - rightPadding();
        if (d->document->textWidth() != textWidth) {
            d->document->setTextWidth(textWidth);
            newWidth = d->document->idealWidth();
        }
    } else if (d->wrapMode == NoWrap && d->document->textWidth() != newWidth) {
        d->document->setTextWidth(newWidth);
    } else {
        d->document->setTextWidth(-1);
    }

    // An empty document still counts as one line of the font's height, rounded up, so an empty
    // editor does not collapse to zero height.
    const qreal newHeight = d->document->isEmpty() ? qCeil(QFontMetricsF(d->font).height())
                                                   : d->document->size().height();
    if (d->isImplicitResizeEnabled()) {
        // With an explicit width, only the implicit height changes; otherwise both dimensions do.
        // Each includes its paddings.
        if (widthValid())
            setImplicitHeight(newHeight + topPadding() + bottomPadding());
        else
            setImplicitSize(newWidth + leftPadding() + rightPadding(), newHeight + topPadding() + bottomPadding());
    }

    const qreal innerWidth = width() - leftPadding() - rightPadding();
    const qreal innerHeight = height() - topPadding() - bottomPadding();
    // Alignment places the document inside the padded area. A negative offset, from a document
    // wider than the inner width, is clamped to 0, so the overflow extends to the right and never
    // past the left padding. yoff has no such clamp.
    d->xoff = leftPadding()
        + qMax<qreal>(0, QuickTextUtil::alignedX(d->document->size().width(), innerWidth, effectiveHAlign()));
    d->yoff = topPadding() + QuickTextUtil::alignedY(d->document->size().height(), innerHeight, d->vAlign);
    // The baseline is the font's ascent below the document's top offset and margin, in item
    // coordinates.
    setBaselineOffset(QFontMetricsF(d->font).ascent() + d->yoff + d->textMargin);

    const QSizeF size(newWidth, newHeight);
    // Signals fire only when a dimension changes beyond qFuzzyCompare's tolerance, so relayouts
    // that keep the size emit nothing.
    if (!qFuzzyCompare(d->contentSize.width(), size.width())
        || !qFuzzyCompare(d->contentSize.height(), size.height())) {
        d->contentSize = size;
        emit contentSizeChanged();
        // The count may have changed with the height; it is counted when read.
        d->lineCountStale = true;
        emit lineCountChanged();
    }
}

// Visual lines: one per block, plus the extra lines of wrapped blocks.
int QuickTextEditPrivate::countLines() const
{
    // The count starts from the document's own count. Each laid-out block then adds its lines
    // beyond the first; two blocks, one wrapping to three lines, give 2 + 2 = 4. Blocks without a
    // layout add nothing.
    int count = document->lineCount();
    for (QTextBlock block = document->begin(); block != document->end(); block = block.next()) {
        if (const QTextLayout *layout = block.layout())
            count += qMax(0, layout->lineCount() - 1);
    }
    return count;
}

qreal QuickTextEditPrivate::getImplicitWidth() const
{
    Q_Q(const QuickTextEdit);
    // Although the method is const, the first read switches on implicit-width tracking and runs
    // updateSize, which stores implicitWidth. Later reads return the stored value.
    if (!requireImplicitWidth) {
        auto *that = const_cast<QuickTextEditPrivate *>(this);
        that->requireImplicitWidth = true;
        const_cast<QuickTextEdit *>(q)->updateSize();
    }
    return implicitWidth;
}

void QuickTextEdit::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    Q_D(QuickTextEdit);
    // A dimension that is not explicitly set follows the implicit size updateSize already
    // computed, so its change needs no relayout.
    const bool widthChanged = newGeometry.width() != oldGeometry.width() && widthValid();
    const bool heightChanged = newGeometry.height() != oldGeometry.height() && heightValid();
    // inLayout stops the re-entry from setImplicitWidth inside updateSize.
    if (!d->inLayout && (widthChanged || heightChanged)) {
        updateSize();
        d->scheduleRepaint();
        moveCursorDelegate();
    }
    QQuickImplicitSizeItem::geometryChanged(newGeometry, oldGeometry);
}

int QuickTextEdit::lineCount() const
{
    Q_D(const QuickTextEdit);
    // The first read after updateSize marks the count stale recounts it. Repeated reads reuse the
    // cached value.
    if (d->lineCountStale) {
        d->lineCount = d->countLines();
        d->lineCountStale = false;
    }
    return d->lineCount;
}

qreal QuickTextEdit::contentWidth() const
{
    Q_D(const QuickTextEdit);
    return d->contentSize.width();
}

qreal QuickTextEdit::contentHeight() const
{
    Q_D(const QuickTextEdit);
    return d->contentSize.height();
}

QRectF QuickTextEdit::boundingRect() const
{
    Q_D(const QuickTextEdit);
    // The content box is aligned across the full width, unlike xoff, which uses the padded inner
    // width.
    QRectF r(QuickTextUtil::alignedX(d->contentSize.width(), width(), effectiveHAlign()), d->yoff,
        d->contentSize.width(), d->contentSize.height());
    // Room for a cursor drawn at the end of the widest line.
    if (!d->cursorItem)
        r.adjust(0, 0, d->document->isEmpty() ? 1 : 4, 0);
    return r;
}

QRectF QuickTextEdit::clipRect() const
{
    Q_D(const QuickTextEdit);
    QRectF r = QQuickImplicitSizeItem::clipRect();
    // The clip widens to the right by the delegate's width, or 1 without a delegate, plus 3 for a
    // non-empty document. With no delegate that gives 1 + 3 = 4, matching boundingRect's extra 4.
    r.adjust(0, 0, d->cursorItem ? d->cursorItem->width() : 1, 0);
    if (!d->document->isEmpty())
        r.adjust(0, 0, 3, 0);
    return r;
}

// ===========================================================================
// Alignment and wrapping
// ===========================================================================

QuickTextEdit::HAlignment QuickTextEdit::hAlign() const
{
    Q_D(const QuickTextEdit);
    return d->hAlign;
}

void QuickTextEdit::setHAlign(HAlignment align)
{
    Q_D(QuickTextEdit);
    // Forcing makes callers refresh even when the value is unchanged. Becoming explicit changes
    // how updateDefaultTextOption writes the alignment, since an implicit alignment writes only
    // vAlign.
    d->hAlignImplicit = false;
    if (d->setHAlign(align, true) && isComponentComplete()) {
        d->updateDefaultTextOption();
        updateSize();
    }
}

void QuickTextEdit::resetHAlign()
{
    Q_D(QuickTextEdit);
    // The alignment becomes implicit and is recomputed from the content. Before completion,
    // determineHorizontalAlignment returns false, so nothing is refreshed.
    d->hAlignImplicit = true;
    if (d->determineHorizontalAlignment() && isComponentComplete()) {
        d->updateDefaultTextOption();
        updateSize();
    }
}

QuickTextEdit::HAlignment QuickTextEdit::effectiveHAlign() const
{
    Q_D(const QuickTextEdit);
    // An implicit alignment already follows the text direction, so mirroring leaves it alone.
    if (d->hAlignImplicit || !d->effectiveLayoutMirror)
        return d->hAlign;
    // Layout mirroring swaps an explicit left and right.
    switch (d->hAlign) {
    case AlignLeft:
        return AlignRight;
    case AlignRight:
        return AlignLeft;
    default:
        return d->hAlign;
    }
}

bool QuickTextEditPrivate::setHAlign(QuickTextEdit::HAlignment align, bool forceAlign)
{
    Q_Q(QuickTextEdit);
    // The return value tells callers whether to refresh. It is false only when the value is
    // unchanged and not forced.
    if (hAlign == align && !forceAlign)
        return false;
    if (hAlign != align) {
        // The effective value is read before hAlign changes, so the effective signal fires only
        // when the effective alignment actually moves.
        const QuickTextEdit::HAlignment oldEffective = q->effectiveHAlign();
        hAlign = align;
        emit q->horizontalAlignmentChanged(align);
        if (oldEffective != q->effectiveHAlign())
            emit q->effectiveHorizontalAlignmentChanged();
    }
    return true;
}

Qt::LayoutDirection QuickTextEditPrivate::textDirection(const QString &text) const
{
    // The first strongly directed character decides. L gives left-to-right; R, AL and AN give
    // right-to-left. Empty or all-neutral text gives Auto.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::LayoutDirectionAuto;
}

// While the alignment is implicit it follows the text: right for
// right-to-left content, else left. Empty content follows the preedit, then
// the input method's direction.
bool QuickTextEditPrivate::determineHorizontalAlignment()
{
    Q_Q(QuickTextEdit);
    // An explicit alignment or an incomplete component changes nothing and returns false, so
    // callers skip the refresh.
    if (!hAlignImplicit || !q->isComponentComplete())
        return false;
    Qt::LayoutDirection direction = contentDirection;
    if (direction == Qt::LayoutDirectionAuto)
        direction = textDirection(control->preeditText());
    if (direction == Qt::LayoutDirectionAuto && QGuiApplication::inputMethod())
        direction = QGuiApplication::inputMethod()->inputDirection();
    // Any direction other than right-to-left, including a remaining Auto, ends as AlignLeft.
    return setHAlign(direction == Qt::RightToLeft ? QuickTextEdit::AlignRight : QuickTextEdit::AlignLeft);
}

void QuickTextEditPrivate::updateDefaultTextOption()
{
    Q_Q(QuickTextEdit);
    QTextOption option = document->defaultTextOption();
    const QTextOption old = option;
    QuickTextEdit::HAlignment horizontal = q->effectiveHAlign();
    // The layout mirrors left and right for right-to-left text itself.
    if (contentDirection == Qt::RightToLeft) {
        if (horizontal == QuickTextEdit::AlignLeft)
            horizontal = QuickTextEdit::AlignRight;
        else if (horizontal == QuickTextEdit::AlignRight)
            horizontal = QuickTextEdit::AlignLeft;
    }
    // An implicit alignment writes only the vertical part, so the layout places each paragraph by
    // its own direction. An explicit one is combined with vAlign. The enum values are cast
    // directly into Qt::Alignment flags.
    option.setAlignment(hAlignImplicit ? Qt::Alignment(int(vAlign)) : Qt::Alignment(int(horizontal) | int(vAlign)));
    // With Auto content, the option takes the input method's direction.
    if (contentDirection == Qt::LayoutDirectionAuto && QGuiApplication::inputMethod())
        option.setTextDirection(QGuiApplication::inputMethod()->inputDirection());
    else
        option.setTextDirection(contentDirection);
    option.setWrapMode(QTextOption::WrapMode(wrapMode));
    option.setUseDesignMetrics(renderType != QuickTextEdit::NativeRendering);
    // The option is written back only when one of these four fields changed, since setting it
    // makes the document lay out again.
    if (option.alignment() != old.alignment() || option.textDirection() != old.textDirection()
        || option.wrapMode() != old.wrapMode() || option.useDesignMetrics() != old.useDesignMetrics())
        document->setDefaultTextOption(option);
}

void QuickTextEditPrivate::mirrorChange()
{
    Q_Q(QuickTextEdit);
    // Mirroring affects only an explicit left or right alignment. Every other case returns
    // unchanged.
    if (!q->isComponentComplete() || hAlignImplicit)
        return;
    if (hAlign == QuickTextEdit::AlignLeft || hAlign == QuickTextEdit::AlignRight) {
        updateDefaultTextOption();
        q->updateSize();
        emit q->effectiveHorizontalAlignmentChanged();
    }
}

void QuickTextEdit::q_updateAlignment()
{
    Q_D(QuickTextEdit);
    // Nothing is refreshed unless the implicit alignment actually moved.
    if (d->determineHorizontalAlignment()) {
        d->updateDefaultTextOption();
        updateSize();
        moveCursorDelegate();
    }
}

QuickTextEdit::VAlignment QuickTextEdit::vAlign() const
{
    Q_D(const QuickTextEdit);
    return d->vAlign;
}

void QuickTextEdit::setVAlign(VAlignment align)
{
    Q_D(QuickTextEdit);
    if (align == d->vAlign)
        return;
    d->vAlign = align;
    // vAlign is part of the option's alignment and changes yoff, so the option, the size and the
    // cursor all follow.
    d->updateDefaultTextOption();
    updateSize();
    moveCursorDelegate();
    emit verticalAlignmentChanged(align);
}

QuickTextEdit::WrapMode QuickTextEdit::wrapMode() const
{
    Q_D(const QuickTextEdit);
    return d->wrapMode;
}

void QuickTextEdit::setWrapMode(WrapMode mode)
{
    Q_D(QuickTextEdit);
    if (mode == d->wrapMode)
        return;
    d->wrapMode = mode;
    d->updateDefaultTextOption();
    updateSize();
    emit wrapModeChanged();
}

// ===========================================================================
// Paddings
// ===========================================================================

QuickTextEditPrivate::ExtraData &QuickTextEditPrivate::extra()
{
    // The paddings are allocated on first need. Readers treat a missing block as all zeros with
    // implicit resize on.
    if (!extraData)
        extraData.reset(new ExtraData);
    return *extraData;
}

void QuickTextEditPrivate::setImplicitResizeEnabled(bool enabled)
{
    // Disabling allocates the block. Enabling without one already matches the default, so nothing
    // is allocated.
    if (!enabled)
        extra().implicitResize = false;
    else if (extraData)
        extraData->implicitResize = true;
}

qreal QuickTextEdit::padding() const
{
    Q_D(const QuickTextEdit);
    return d->extraData ? d->extraData->padding : 0;
}

namespace {

// The entries are indexed by Side, so their order must stay Top, Left, Right, Bottom.
constexpr void (QuickTextEdit::*kSideChanged[])() = { &QuickTextEdit::topPaddingChanged,
    &QuickTextEdit::leftPaddingChanged, &QuickTextEdit::rightPaddingChanged,
    &QuickTextEdit::bottomPaddingChanged };

} // namespace

void QuickTextEdit::setPadding(qreal padding)
{
    Q_D(QuickTextEdit);
    if (qFuzzyCompare(d->extra().padding, padding))
        return;
    // The old side values are captured so that only sides following padding, and actually
    // changing, get signals. From padding 0 to 5 with left explicitly 5, top signals but left does
    // not.
    qreal old[4];
    for (int side = 0; side < 4; ++side)
        old[side] = d->sidePadding(QuickTextEditPrivate::Side(side));
    d->extra().padding = padding;
    updateSize();
    d->scheduleRepaint();
    emit paddingChanged();
    for (int side = 0; side < 4; ++side) {
        if (!d->extra().explicitSide[side] && !qFuzzyCompare(old[side], padding))
            emit(this->*kSideChanged[side])();
    }
}

void QuickTextEdit::resetPadding()
{
    setPadding(0);
}

qreal QuickTextEditPrivate::sidePadding(Side side) const
{
    if (!extraData)
        return 0;
    // An explicit side wins; otherwise the side follows padding.
    return extraData->explicitSide[side] ? extraData->side[side] : extraData->padding;
}

// A reset side follows `padding` again.
void QuickTextEditPrivate::setSidePadding(Side side, qreal value, bool reset)
{
    Q_Q(QuickTextEdit);
    const qreal old = sidePadding(side);
    // A reset with no extra block needs nothing, since every side already reads 0. Otherwise a
    // reset stores 0 and clears the explicit flag. With padding 8 and left 3, resetting left makes
    // it read 8 and signal.
    if (!reset || extraData) {
        extra().side[side] = value;
        extra().explicitSide[side] = !reset;
    }
    const qreal now = sidePadding(side);
    // Nothing happens when the value a side reads is unchanged.
    if (qFuzzyCompare(old, now))
        return;
    q->updateSize();
    scheduleRepaint();
    emit(q->*kSideChanged[side])();
}

qreal QuickTextEdit::topPadding() const
{
    Q_D(const QuickTextEdit);
    return d->sidePadding(QuickTextEditPrivate::Top);
}

void QuickTextEdit::setTopPadding(qreal padding)
{
    Q_D(QuickTextEdit);
    d->setSidePadding(QuickTextEditPrivate::Top, padding);
}

void QuickTextEdit::resetTopPadding()
{
    Q_D(QuickTextEdit);
    d->setSidePadding(QuickTextEditPrivate::Top, 0, true);
}

qreal QuickTextEdit::leftPadding() const
{
    Q_D(const QuickTextEdit);
    return d->sidePadding(QuickTextEditPrivate::Left);
}

void QuickTextEdit::setLeftPadding(qreal padding)
{
    Q_D(QuickTextEdit);
    d->setSidePadding(QuickTextEditPrivate::Left, padding);
}

void QuickTextEdit::resetLeftPadding()
{
    Q_D(QuickTextEdit);
    d->setSidePadding(QuickTextEditPrivate::Left, 0, true);
}

qreal QuickTextEdit::rightPadding() const
{
    Q_D(const QuickTextEdit);
    return d->sidePadding(QuickTextEditPrivate::Right);
}

void QuickTextEdit::setRightPadding(qreal padding)
{
    Q_D(QuickTextEdit);
    d->setSidePadding(QuickTextEditPrivate::Right, padding);
}

void QuickTextEdit::resetRightPadding()
{
    Q_D(QuickTextEdit);
    d->setSidePadding(QuickTextEditPrivate::Right, 0, true);
}

qreal QuickTextEdit::bottomPadding() const
{
    Q_D(const QuickTextEdit);
    return d->sidePadding(QuickTextEditPrivate::Bottom);
}

void QuickTextEdit::setBottomPadding(qreal padding)
{
    Q_D(QuickTextEdit);
    d->setSidePadding(QuickTextEditPrivate::Bottom, padding);
}

void QuickTextEdit::resetBottomPadding()
{
    Q_D(QuickTextEdit);
    d->setSidePadding(QuickTextEditPrivate::Bottom, 0, true);
}

// ===========================================================================
// Cursor delegate
// ===========================================================================

QQmlComponent *QuickTextEdit::cursorDelegate() const
{
    Q_D(const QuickTextEdit);
    return d->cursorComponent;
}

void QuickTextEdit::setCursorDelegate(QQmlComponent *delegate)
{
    Q_D(QuickTextEdit);
    if (d->cursorComponent == delegate)
        return;
    // The old item is deleted at once. The new one is created now only when the cursor is visible
    // and the component complete; otherwise it stays pending.
    if (d->cursorComponent)
        disconnect(d->cursorComponent, nullptr, this, nullptr);
    delete d->cursorItem;
    d->cursorItem = nullptr;
    d->cursorComponent = delegate;
    d->cursorPending = true;
    if (d->cursorVisible && isComponentComplete())
        d->createPendingCursor();
    emit cursorDelegateChanged();
}

void QuickTextEdit::createCursor()
{
    Q_D(QuickTextEdit);
    d->cursorPending = true;
    d->createPendingCursor();
}

void QuickTextEditPrivate::createPendingCursor()
{
    Q_Q(QuickTextEdit);
    if (!cursorPending)
        return;
    // Pending is cleared first, so repeated calls create the item only once.
    cursorPending = false;
    if (cursorComponent) {
        cursorItem = QuickTextUtil::createCursor(
            cursorComponent, q, q->cursorRectangle(), q->metaObject()->className());
    }
    // A new or removed cursor item requires a full paint pass.
    updateType = UpdatePaintNode;
    q->update();
}

void QuickTextEdit::moveCursorDelegate()
{
    Q_D(QuickTextEdit);
    // The input method hears about the cursor and the anchor before the early return, so it is
    // updated even without a delegate.
    updateInputMethod(Qt::ImCursorRectangle | Qt::ImCursorPosition | Qt::ImSurroundingText
        | Qt::ImCurrentSelection | Qt::ImAnchorRectangle | Qt::ImAnchorPosition);
    emit cursorRectangleChanged();
    if (!d->cursorItem)
        return;
    // The delegate takes its position and height from cursorRectangle. Its width stays its own.
    const QRectF rect = cursorRectangle();
    d->cursorItem->setX(rect.x());
    d->cursorItem->setY(rect.y());
    d->cursorItem->setHeight(rect.height());
}

// ===========================================================================
// Following the document
// ===========================================================================

void QuickTextEdit::holdTextChanges(bool hold)
{
    Q_D(QuickTextEdit);
    d->textChangesHeld = hold;
    // Releasing the hold replays the change once, so ten changes while held give a single
    // q_textChanged.
    if (!hold && d->textChangePending) {
        d->textChangePending = false;
        q_textChanged();
    }
}

void QuickTextEdit::q_textChanged()
{
    Q_D(QuickTextEdit);
    // The cache is invalidated even while changes are held, so reading text stays current.
    d->textCached = false;
    if (d->textChangesHeld) {
        d->textChangePending = true;
        return;
    }
    d->contentDirection = Qt::LayoutDirectionAuto;
    // The first block that contains a strongly directed character decides. All-neutral content
    // stays Auto.
    for (QTextBlock block = d->document->begin(); block.isValid(); block = block.next()) {
        d->contentDirection = d->textDirection(block.text());
        if (d->contentDirection != Qt::LayoutDirectionAuto)
            break;
    }
    d->determineHorizontalAlignment();
    d->updateDefaultTextOption();
    updateSize();
    emit textChanged();
}

void QuickTextEdit::q_contentsChange(int, int, int)
{
    Q_D(QuickTextEdit);
    d->scheduleRepaint();
}

void QuickTextEdit::invalidateBlock(const QTextBlock &)
{
    Q_D(QuickTextEdit);
    d->scheduleRepaint();
}

void QuickTextEdit::updateWholeDocument()
{
    Q_D(QuickTextEdit);
    d->scheduleRepaint();
}

// The item draws no cursor: its moves and blink ticks change no node (the
// delegate moves itself), so they cost no paint pass.
void QuickTextEdit::updateCursor()
{
}

void QuickTextEdit::updateSelection()
{
    Q_D(QuickTextEdit);
    const QTextCursor cursor = d->control->textCursor();
    // Repainting happens when a selection exists or has just vanished, so a removed selection's
    // highlight is cleared. Cursor moves with no selection on either side cost no repaint.
    if (cursor.hasSelection() || d->hadSelection)
        d->scheduleRepaint();
    d->hadSelection = cursor.hasSelection();
    if (d->lastSelectionStart != cursor.selectionStart()) {
        d->lastSelectionStart = cursor.selectionStart();
        emit selectionStartChanged();
    }
    if (d->lastSelectionEnd != cursor.selectionEnd()) {
        d->lastSelectionEnd = cursor.selectionEnd();
        emit selectionEndChanged();
    }
}

void QuickTextEdit::q_linkHovered(const QString &link)
{
    Q_D(QuickTextEdit);
    emit linkHovered(link);
#if QT_CONFIG(cursor)
    // An empty link means the pointer left a link, so the remembered shape is restored. The hand
    // shape is never remembered, so moving between links keeps the original.
    if (link.isEmpty()) {
        setCursor(d->cursorToRestoreAfterHover);
    } else if (cursor().shape() != Qt::PointingHandCursor) {
        d->cursorToRestoreAfterHover = cursor().shape();
        setCursor(Qt::PointingHandCursor);
    }
#endif
}

void QuickTextEdit::triggerPreprocess()
{
    Q_D(QuickTextEdit);
    // A state of None is raised to preprocess-only, and a pending full paint is kept.
    if (d->updateType == QuickTextEditPrivate::UpdateNone)
        d->updateType = QuickTextEditPrivate::UpdateOnlyPreprocess;
    polish();
    update();
}

void QuickTextEdit::updatePolish()
{
}

// ===========================================================================
// Positions
// ===========================================================================

QRectF QuickTextEdit::positionToRectangle(int pos) const
{
    Q_D(const QuickTextEdit);
    QTextCursor cursor(d->document);
    // The position is clamped to [0, characterCount - 1]. In a document of 11 characters, 100
    // becomes 10.
    cursor.setPosition(qBound(0, pos, d->document->characterCount() - 1));
    return d->control->cursorRect(cursor).translated(d->xoff, d->yoff);
}

int QuickTextEdit::positionAt(qreal x, qreal y) const
{
    Q_D(const QuickTextEdit);
    const QPointF point(x - d->xoff, y - d->yoff);
    int pos = d->document->documentLayout()->hitTest(point, Qt::FuzzyHit);
    // A hit inside the preedit answers with the cursor's own position.
    const QTextCursor cursor = d->control->textCursor();
    const QTextLayout *layout = cursor.block().layout();
    const int preeditLength = layout ? layout->preeditAreaText().length() : 0;
    // While a preedit sits in the cursor's block, hits inside it collapse to the cursor and hits
    // beyond it move back by its length. With cursor 5 and preedit length 3, a hit at 7 gives 5
    // and a hit at 10 gives 7.
    if (preeditLength > 0 && pos > cursor.position()
        && d->document->documentLayout()->blockBoundingRect(cursor.block()).contains(point))
        pos = pos > cursor.position() + preeditLength ? pos - preeditLength : cursor.position();
    return pos;
}

QString QuickTextEdit::linkAt(qreal x, qreal y) const
{
    Q_D(const QuickTextEdit);
    // The point is moved into document coordinates before the control looks up the anchor.
    return d->control->anchorAt(QPointF(x - d->xoff, y - d->yoff));
}
