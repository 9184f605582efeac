// The text edit item: construction and its QML surface. Sizing and
// alignment are in quicktexteditlayout.cpp, events in quicktexteditevents.cpp
// and the paint pass in quicktexteditpaint.cpp.
#include "quicktextedit.h"
#include "quicktextedit_p.h"

#include "logicframe.h"
#include "quicktextcontrol.h"
#include "quicktextdocument.h"
#include "quicktexteditpainter.h"
#include "quicktextvector.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QQmlContext>
#include <QQmlInfo>
#include <QQuickWindow>
#include <QTextDocumentFragment>

// ===========================================================================
// Private part and construction
// ===========================================================================

QuickTextEditPrivate::QuickTextEditPrivate()
    : color(QRgb(0xff000000))
    , selectionColor(QRgb(0xff000080))
    , selectedTextColor(QRgb(0xffffffff))
    , renderType(QQuickWindow::textRenderType() == QQuickWindow::NativeTextRendering
              ? QuickTextEdit::NativeRendering
              : QuickTextEdit::QtRendering)
    , dirty(false)
    , richText(false)
    , cursorVisible(false)
    , cursorPending(false)
    , focusOnPress(true)
    , persistentSelection(false)
    , requireImplicitWidth(false)
    , selectByMouse(false)
    , canPaste(false)
    , canPasteValid(false)
    , hAlignImplicit(true)
    , textCached(true)
    , inLayout(false)
    , selectByKeyboard(false)
    , selectByKeyboardSet(false)
    , hadSelection(false)
    , textChangesHeld(false)
    , textChangePending(false)
{
}

QuickTextEditPrivate::~QuickTextEditPrivate() = default;

// Builds the item's machinery in a fixed order. It sets the item flags, creates the document as
// the item's direct child, and puts the control over that document. Then it wires their signals to
// the item and pushes the item's font, margin and text options into the document. The document
// must exist before the control and before any connection that names it.
void QuickTextEditPrivate::init()
{
    Q_Q(QuickTextEdit);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The middle button is accepted only where the platform clipboard supports a selection mode,
    // so a middle click can paste from that selection; elsewhere only the left button reaches the
    // item.
    q->setAcceptedMouseButtons(Qt::LeftButton | (clipboard->supportsSelection() ? Qt::MiddleButton : Qt::NoButton));
    q->setFlag(QQuickItem::ItemAcceptsInputMethod);
    q->setFlag(QQuickItem::ItemHasContents);
    q->setAcceptHoverEvents(true);

    // QuickTextDocument finds the document as the item's direct child.
    document = new QuickTextDocumentWithImageResources(q);
    // The control does the editing on the document; the item mostly forwards its properties and
    // commands to it.
    control = new QuickTextControl(document, q);
    control->setTextInteractionFlags(
        Qt::LinksAccessibleByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable);
    // setTextFormat later turns this on for every format except PlainText.
    control->setAcceptRichText(false);
    control->setCursorIsFocusIndicator(true);

    // Both selectionChanged and cursorPositionChanged reach updateSelection, so moving the cursor
    // without changing a selection also refreshes it.
    QObject::connect(control, &QuickTextControl::updateCursorRequest, q, &QuickTextEdit::updateCursor);
    QObject::connect(control, &QuickTextControl::selectionChanged, q, &QuickTextEdit::selectedTextChanged);
    QObject::connect(control, &QuickTextControl::selectionChanged, q, &QuickTextEdit::updateSelection);
    QObject::connect(control, &QuickTextControl::cursorPositionChanged, q, &QuickTextEdit::updateSelection);
    QObject::connect(control, &QuickTextControl::cursorPositionChanged, q, &QuickTextEdit::cursorPositionChanged);
    QObject::connect(control, &QuickTextControl::cursorRectangleChanged, q, &QuickTextEdit::moveCursorDelegate);
    QObject::connect(control, &QuickTextControl::linkActivated, q, &QuickTextEdit::linkActivated);
    QObject::connect(control, &QuickTextControl::overwriteModeChanged, q, &QuickTextEdit::overwriteModeChanged);
    QObject::connect(control, &QuickTextControl::textChanged, q, &QuickTextEdit::q_textChanged);
    QObject::connect(control, &QuickTextControl::preeditTextChanged, q, &QuickTextEdit::preeditTextChanged);
    // Any clipboard change recomputes canPaste and emits canPasteChanged when the answer differs.
    QObject::connect(clipboard, &QClipboard::dataChanged, q, &QuickTextEdit::q_canPasteChanged);
    QObject::connect(document, &QTextDocument::undoAvailable, q, &QuickTextEdit::canUndoChanged);
    QObject::connect(document, &QTextDocument::redoAvailable, q, &QuickTextEdit::canRedoChanged);
    // Arriving pictures can change inline picture sizes, because intrinsicSize falls back to the
    // picture's own size when a side is not given, so the item's size is recomputed.
    QObject::connect(document, &QuickTextDocumentWithImageResources::imagesLoaded, q, &QuickTextEdit::updateSize);
    QObject::connect(document, &QTextDocument::contentsChange, q, &QuickTextEdit::q_contentsChange);
    // A layout installed later (the markdown editor installs its own) must
    // repaint the item as the first one did.
    QObject::connect(document, &QTextDocument::documentLayoutChanged, q, &QuickTextEdit::connectLayout);
    // Hooks up the layout the document has now; later layouts arrive through the
    // documentLayoutChanged connection above.
    q->connectLayout();
    QObject::connect(control, &QuickTextControl::linkHovered, q, &QuickTextEdit::q_linkHovered);

    document->setDefaultFont(font);
    document->setDocumentMargin(textMargin);
    document->setUndoRedoEnabled(false); // empties the undo stack
    // The document's constructor switched undo off. Turning it back on here is what makes edits in
    // the item undoable, starting from an empty stack.
    document->setUndoRedoEnabled(true);
    updateDefaultTextOption();
    // Gives the item a size from the initial font and margin before any text is set.
    q->updateSize();
#if QT_CONFIG(cursor)
    q->setCursor(Qt::IBeamCursor);
#endif
}

// The private part is passed in by reference, so subclasses can supply a larger one; init runs
// once it is attached.
QuickTextEdit::QuickTextEdit(QuickTextEditPrivate &dd, QQuickItem *parent)
    : QQuickImplicitSizeItem(dd, parent)
{
    Q_D(QuickTextEdit);
    d->init();
}

QuickTextEdit::~QuickTextEdit() = default;

// A polish is always requested. A paint-node update is requested only once the component is
// complete, and marks the update as one that rebuilds the paint node.
void QuickTextEditPrivate::scheduleRepaint()
{
    Q_Q(QuickTextEdit);
    q->polish();
    if (q->isComponentComplete()) {
        updateType = UpdatePaintNode;
        q->update();
    }
}

// Drops any pending input-method state, such as a half-composed word. It does so only when the
// item is editable, has active focus and an input method exists.
void QuickTextEditPrivate::resetInputMethod()
{
    Q_Q(QuickTextEdit);
    if (!q->isReadOnly() && q->hasActiveFocus() && QGuiApplication::inputMethod())
        QGuiApplication::inputMethod()->reset();
}

// Changes one interaction flag and keeps the others as the control has them.
void QuickTextEditPrivate::setInteractionFlag(Qt::TextInteractionFlag flag, bool on)
{
    Qt::TextInteractionFlags flags = control->textInteractionFlags();
    flags.setFlag(flag, on);
    control->setTextInteractionFlags(flags);
}

// Connects the item to the document's current layout. It first removes every connection from the
// previously connected layout to this item, so a replaced layout no longer drives invalidateBlock
// or updateWholeDocument.
void QuickTextEdit::connectLayout()
{
    Q_D(QuickTextEdit);
    if (d->connectedLayout)
        d->connectedLayout->disconnect(this);
    QAbstractTextDocumentLayout *layout = d->document->documentLayout();
    d->connectedLayout = layout;
    // A change inside one block repaints only that block.
    connect(layout, &QAbstractTextDocumentLayout::updateBlock, this, &QuickTextEdit::invalidateBlock);
    // A picture arriving changes the layout only: repaint then too.
    connect(layout, &QAbstractTextDocumentLayout::update, this, &QuickTextEdit::updateWholeDocument);
}

// ===========================================================================
// Text and formats
// ===========================================================================

QString QuickTextEdit::text() const
{
    Q_D(const QuickTextEdit);
    // The text is cached lazily. When the cache is stale and the component is complete, it is
    // rebuilt from the control as HTML for rich text or as plain text otherwise. Before completion
    // d->text holds exactly what setText stored.
    if (!d->textCached && isComponentComplete()) {
        auto *that = const_cast<QuickTextEditPrivate *>(d);
        that->text = d->richText ? d->control->toHtml() : d->control->toPlainText();
        that->textCached = true;
    }
    return d->text;
}

void QuickTextEdit::setText(const QString &text)
{
    Q_D(QuickTextEdit);
    // The comparison uses text(), so it may first refresh the cache from the control.
    if (QuickTextEdit::text() == text)
        return;
    // RichText always counts as rich; AutoText counts as rich only when the text looks like
    // markup. For example, "<b>hi</b>" under AutoText is set as HTML, while "hi" is set as plain
    // text.
    d->richText = d->format == RichText || (d->format == AutoText && Qt::mightBeRichText(text));
    // Before completion the text is only stored; the control is not touched.
    if (!isComponentComplete()) {
        d->text = text;
        return;
    }
    if (d->richText)
        d->control->setHtml(text);
    else
        d->control->setPlainText(text);
}

QuickTextEdit::TextFormat QuickTextEdit::textFormat() const
{
    Q_D(const QuickTextEdit);
    return d->format;
}

void QuickTextEdit::setTextFormat(TextFormat format)
{
    Q_D(QuickTextEdit);
    if (format == d->format)
        return;
    const bool wasRich = d->richText;
    // AutoText stays rich once rich. Otherwise it looks at the current text. Example: switching
    // from PlainText to AutoText while the text is "<i>x</i>" gives wasRich false and richText
    // true, so the plain text is re-read as HTML below.
    d->richText = format == RichText || (format == AutoText && (wasRich || Qt::mightBeRichText(text())));
    if (isComponentComplete()) {
        // Switching shows the same text the other way: markup as plain text,
        // or plain text read as markup.
        if (!wasRich && d->richText) {
            d->control->setHtml(d->control->toPlainText());
            updateSize();
        } else if (wasRich && !d->richText) {
            d->control->setPlainText(d->control->toHtml());
            updateSize();
        }
    }
    // The format is stored only after any conversion, so the conversion above is decided from the
    // old rich flag.
    d->format = format;
    d->control->setAcceptRichText(d->format != PlainText);
    emit textFormatChanged(d->format);
}

int QuickTextEdit::length() const
{
    // An empty document still has a character count of 1, giving a length of 0; qMax keeps the
    // result from going below zero.
    Q_D(const QuickTextEdit);
    // The document always ends in a paragraph separator that is no text.
    return qMax(0, d->document->characterCount() - 1);
}

QString QuickTextEdit::preeditText() const
{
    Q_D(const QuickTextEdit);
    return d->control->preeditText();
}

// The handle is created on first use with the item as its parent. Its constructor looks up the
// document as the item's direct child, which init guarantees.
QuickTextDocument *QuickTextEdit::textDocument()
{
    Q_D(QuickTextEdit);
    if (!d->quickDocument)
        d->quickDocument = new QuickTextDocument(this);
    return d->quickDocument;
}

// When no URL was set, the QML context's base URL is taken and cached in d->baseUrl on first read.
// Only setBaseUrl passes a URL on to the document.
QUrl QuickTextEdit::baseUrl() const
{
    Q_D(const QuickTextEdit);
    if (d->baseUrl.isEmpty()) {
        if (QQmlContext *context = qmlContext(this))
            const_cast<QuickTextEditPrivate *>(d)->baseUrl = context->baseUrl();
    }
    return d->baseUrl;
}

void QuickTextEdit::setBaseUrl(const QUrl &url)
{
    Q_D(QuickTextEdit);
    // The comparison is against the effective URL, which may have just been filled in from the
    // context.
    if (baseUrl() == url)
        return;
    d->baseUrl = url;
    // The document's own baseUrlChanged signal makes it drop and reload its picture resources.
    d->document->setBaseUrl(url);
    emit baseUrlChanged();
}

// Goes back to the context's base URL, or to an empty URL when the item has no QML context.
void QuickTextEdit::resetBaseUrl()
{
    QQmlContext *context = qmlContext(this);
    setBaseUrl(context ? context->baseUrl() : QUrl());
}

qreal QuickTextEdit::tabStopDistance() const
{
    Q_D(const QuickTextEdit);
    return d->document->defaultTextOption().tabStopDistance();
}

// The tab distance lives in the document's default text option. The option is copied, changed and
// set back whole, so its other settings are kept.
void QuickTextEdit::setTabStopDistance(qreal distance)
{
    Q_D(QuickTextEdit);
    QTextOption option = d->document->defaultTextOption();
    if (option.tabStopDistance() == distance)
        return;
    option.setTabStopDistance(distance);
    d->document->setDefaultTextOption(option);
    emit tabStopDistanceChanged(distance);
}

// ===========================================================================
// Colours and font
// ===========================================================================

QColor QuickTextEdit::color() const
{
    Q_D(const QuickTextEdit);
    return d->color;
}

// A colour change calls only updateWholeDocument, with no size update, since sizes do not depend
// on colour.
void QuickTextEdit::setColor(const QColor &color)
{
    Q_D(QuickTextEdit);
    if (d->color == color)
        return;
    d->color = color;
    updateWholeDocument();
    emit colorChanged(d->color);
}

QColor QuickTextEdit::selectionColor() const
{
    Q_D(const QuickTextEdit);
    return d->selectionColor;
}

void QuickTextEdit::setSelectionColor(const QColor &color)
{
    Q_D(QuickTextEdit);
    if (d->selectionColor == color)
        return;
    d->selectionColor = color;
    updateWholeDocument();
    emit selectionColorChanged(d->selectionColor);
}

QColor QuickTextEdit::selectedTextColor() const
{
    Q_D(const QuickTextEdit);
    return d->selectedTextColor;
}

void QuickTextEdit::setSelectedTextColor(const QColor &color)
{
    Q_D(QuickTextEdit);
    if (d->selectedTextColor == color)
        return;
    d->selectedTextColor = color;
    updateWholeDocument();
    emit selectedTextColorChanged(d->selectedTextColor);
}

QFont QuickTextEdit::font() const
{
    Q_D(const QuickTextEdit);
    return d->sourceFont;
}

// sourceFont keeps the font as given and is what font() returns; d->font is the rounded copy the
// document uses. Example: setting 10.3 and then 10.4 changes sourceFont both times, but both round
// to 10.5. The second call therefore does no relayout yet still emits fontChanged.
void QuickTextEdit::setFont(const QFont &font)
{
    Q_D(QuickTextEdit);
    if (d->sourceFont == font)
        return;
    d->sourceFont = font;
    const QFont oldFont = d->font;
    d->font = font;
    // Half points: a size of 10.3 is shown at 10.5.
    if (d->font.pointSizeF() != -1)
        d->font.setPointSizeF(qRound(d->font.pointSizeF() * 2.0) / 2.0);
    if (oldFont != d->font) {
        d->document->setDefaultFont(d->font);
        if (d->cursorItem) {
            // The cursor delegate is kept one line of the new font high, then moved to the
            // cursor's new rectangle.
            d->cursorItem->setHeight(QFontMetrics(d->font).height());
            moveCursorDelegate();
        }
        updateSize();
        d->scheduleRepaint();
        updateInputMethod(Qt::ImCursorRectangle | Qt::ImFont | Qt::ImAnchorRectangle);
    }
    emit fontChanged(d->sourceFont);
}

// ===========================================================================
// Interaction settings
// ===========================================================================

bool QuickTextEdit::isReadOnly() const
{
    // Read-only is not stored separately; it is the absence of the TextEditable flag.
    Q_D(const QuickTextEdit);
    return !(d->control->textInteractionFlags() & Qt::TextEditable);
}

// The interaction flags are rebuilt from scratch. Links are always reachable, mouse selection
// follows selectByMouse, and keyboard selection follows an explicit setting or else editability.
// The cursor then moves to the end of the text.
void QuickTextEdit::setReadOnly(bool readOnly)
{
    Q_D(QuickTextEdit);
    if (readOnly == isReadOnly())
        return;
    setFlag(QQuickItem::ItemAcceptsInputMethod, !readOnly);
    Qt::TextInteractionFlags flags = Qt::LinksAccessibleByMouse;
    if (d->selectByMouse)
        flags |= Qt::TextSelectableByMouse;
    if (d->selectByKeyboardSet ? d->selectByKeyboard : !readOnly)
        flags |= Qt::TextSelectableByKeyboard;
    if (!readOnly)
        flags |= Qt::TextEditable;
    d->control->setTextInteractionFlags(flags);
    d->control->moveCursor(QTextCursor::End);
    updateInputMethod(Qt::ImEnabled);
    // canPaste is recomputed after the flags change.
    q_canPasteChanged();
    emit readOnlyChanged(readOnly);
    // Until selectByKeyboard is set explicitly it follows editability, so it changes with
    // read-only and is announced here.
    if (!d->selectByKeyboardSet)
        emit selectByKeyboardChanged(!readOnly);
    // A read-only item hides its cursor; an editable one shows it only while it has active focus.
    if (readOnly)
        setCursorVisible(false);
    else if (hasActiveFocus())
        setCursorVisible(true);
}

bool QuickTextEdit::isCursorVisible() const
{
    Q_D(const QuickTextEdit);
    return d->cursorVisible;
}

// Turning the cursor on after completion creates a cursor delegate that was waiting to be made.
void QuickTextEdit::setCursorVisible(bool on)
{
    Q_D(QuickTextEdit);
    if (d->cursorVisible == on)
        return;
    d->cursorVisible = on;
    if (on && isComponentComplete() && d->cursorPending)
        d->createPendingCursor();
    // Hiding the cursor without persistent selection makes the cursor act as a focus indicator
    // again.
    if (!on && !d->persistentSelection)
        d->control->setCursorIsFocusIndicator(true);
    d->control->setCursorVisible(on);
    emit cursorVisibleChanged(d->cursorVisible);
}

bool QuickTextEdit::overwriteMode() const
{
    Q_D(const QuickTextEdit);
    return d->control->overwriteMode();
}

void QuickTextEdit::setOverwriteMode(bool overwrite)
{
    Q_D(QuickTextEdit);
    d->control->setOverwriteMode(overwrite);
}

bool QuickTextEdit::focusOnPress() const
{
    Q_D(const QuickTextEdit);
    return d->focusOnPress;
}

void QuickTextEdit::setFocusOnPress(bool on)
{
    Q_D(QuickTextEdit);
    if (d->focusOnPress == on)
        return;
    d->focusOnPress = on;
    emit activeFocusOnPressChanged(on);
}

bool QuickTextEdit::persistentSelection() const
{
    Q_D(const QuickTextEdit);
    return d->persistentSelection;
}

void QuickTextEdit::setPersistentSelection(bool on)
{
    Q_D(QuickTextEdit);
    if (d->persistentSelection == on)
        return;
    d->persistentSelection = on;
    emit persistentSelectionChanged(on);
}

qreal QuickTextEdit::textMargin() const
{
    Q_D(const QuickTextEdit);
    return d->textMargin;
}

void QuickTextEdit::setTextMargin(qreal margin)
{
    Q_D(QuickTextEdit);
    if (d->textMargin == margin)
        return;
    d->textMargin = margin;
    d->document->setDocumentMargin(margin);
    updateSize();
    d->scheduleRepaint();
    emit textMarginChanged(margin);
}

Qt::InputMethodHints QuickTextEdit::inputMethodHints() const
{
    Q_D(const QuickTextEdit);
    return d->inputMethodHints;
}

void QuickTextEdit::setInputMethodHints(Qt::InputMethodHints hints)
{
    Q_D(QuickTextEdit);
    if (hints == d->inputMethodHints)
        return;
    d->inputMethodHints = hints;
    updateInputMethod(Qt::ImHints);
    emit inputMethodHintsChanged();
}

// Until set explicitly, keyboard selection is the opposite of read-only.
bool QuickTextEdit::selectByKeyboard() const
{
    Q_D(const QuickTextEdit);
    return d->selectByKeyboardSet ? d->selectByKeyboard : !isReadOnly();
}

// The first call always records an explicit setting, even with an unchanged value, but the signal
// is emitted only on a real change. Example: on an editable item, setSelectByKeyboard(true) emits
// nothing, yet a later setReadOnly(true) keeps keyboard selection on.
void QuickTextEdit::setSelectByKeyboard(bool on)
{
    Q_D(QuickTextEdit);
    const bool was = selectByKeyboard();
    if (d->selectByKeyboardSet && was == on)
        return;
    d->selectByKeyboardSet = true;
    d->selectByKeyboard = on;
    d->setInteractionFlag(Qt::TextSelectableByKeyboard, on);
    if (was != on)
        emit selectByKeyboardChanged(on);
}

bool QuickTextEdit::selectByMouse() const
{
    Q_D(const QuickTextEdit);
    return d->selectByMouse;
}

void QuickTextEdit::setSelectByMouse(bool on)
{
    Q_D(QuickTextEdit);
    if (d->selectByMouse == on)
        return;
    d->selectByMouse = on;
    // A drag inside a flickable selects text rather than scrolling.
    setKeepMouseGrab(on);
    d->setInteractionFlag(Qt::TextSelectableByMouse, on);
    emit selectByMouseChanged(on);
}

QuickTextEdit::SelectionMode QuickTextEdit::mouseSelectionMode() const
{
    Q_D(const QuickTextEdit);
    return d->mouseSelectionMode;
}

// The control selects whole words only in SelectWords mode.
void QuickTextEdit::setMouseSelectionMode(SelectionMode mode)
{
    Q_D(QuickTextEdit);
    if (d->mouseSelectionMode == mode)
        return;
    d->mouseSelectionMode = mode;
    d->control->setWordSelectionEnabled(mode == SelectWords);
    emit mouseSelectionModeChanged(mode);
}

// The answer is computed on first read and cached until q_canPasteChanged refreshes it.
bool QuickTextEdit::canPaste() const
{
    Q_D(const QuickTextEdit);
    if (!d->canPasteValid) {
        auto *that = const_cast<QuickTextEditPrivate *>(d);
        that->canPaste = d->control->canPaste();
        that->canPasteValid = true;
    }
    return d->canPaste;
}

// The first computation counts as a change even when the value matches the default, so listeners
// get an initial signal.
void QuickTextEdit::q_canPasteChanged()
{
    Q_D(QuickTextEdit);
    const bool old = d->canPaste;
    d->canPaste = d->control->canPaste();
    const bool changed = old != d->canPaste || !d->canPasteValid;
    d->canPasteValid = true;
    if (changed)
        emit canPasteChanged();
}

bool QuickTextEdit::canUndo() const
{
    Q_D(const QuickTextEdit);
    return d->document->isUndoAvailable();
}

bool QuickTextEdit::canRedo() const
{
    Q_D(const QuickTextEdit);
    return d->document->isRedoAvailable();
}

bool QuickTextEdit::isInputMethodComposing() const
{
    Q_D(const QuickTextEdit);
    return d->control->hasImState();
}

QuickTextEdit::RenderType QuickTextEdit::renderType() const
{
    Q_D(const QuickTextEdit);
    return d->renderType;
}

// After the render type changes, the default text option is updated. Size is recomputed only once
// the component is complete, and a repaint is always scheduled.
void QuickTextEdit::setRenderType(RenderType renderType)
{
    Q_D(QuickTextEdit);
    if (d->renderType == renderType)
        return;
    d->renderType = renderType;
    emit renderTypeChanged();
    d->updateDefaultTextOption();
    if (isComponentComplete())
        updateSize();
    d->scheduleRepaint();
}

QString QuickTextEdit::hoveredLink() const
{
    Q_D(const QuickTextEdit);
    return d->control->hoveredLink();
}

// ===========================================================================
// Cursor and selection
// ===========================================================================

int QuickTextEdit::cursorPosition() const
{
    Q_D(const QuickTextEdit);
    return d->control->textCursor().position();
}

// Valid positions run from 0 to characterCount - 1. For "abc" the count is 4, so 3 is the end.
// Setting a position drops any selection; the call does nothing only when the cursor already sits
// there with no selection.
void QuickTextEdit::setCursorPosition(int pos)
{
    Q_D(QuickTextEdit);
    if (pos < 0 || pos >= d->document->characterCount())
        return;
    QTextCursor cursor = d->control->textCursor();
    if (cursor.position() == pos && cursor.anchor() == pos)
        return;
    cursor.setPosition(pos);
    d->control->setTextCursor(cursor);
    d->control->updateCursorRectangle(true);
}

// The control's rectangle is shifted by the item's offsets d->xoff and d->yoff.
QRectF QuickTextEdit::cursorRectangle() const
{
    Q_D(const QuickTextEdit);
    return d->control->cursorRect().translated(d->xoff, d->yoff);
}

int QuickTextEdit::selectionStart() const
{
    Q_D(const QuickTextEdit);
    return d->control->textCursor().selectionStart();
}

int QuickTextEdit::selectionEnd() const
{
    Q_D(const QuickTextEdit);
    return d->control->textCursor().selectionEnd();
}

QString QuickTextEdit::selectedText() const
{
    Q_D(const QuickTextEdit);
    const QTextCursor cursor = d->control->textCursor();
    // For rich text, QTextCursor::selectedText separates paragraphs with U+2029. The plain-text
    // path goes through a fragment and yields newlines.
    return d->richText ? cursor.selectedText() : cursor.selection().toPlainText();
}

void QuickTextEdit::selectAll()
{
    Q_D(QuickTextEdit);
    d->control->selectAll();
}

void QuickTextEdit::selectWord()
{
    Q_D(QuickTextEdit);
    QTextCursor cursor = d->control->textCursor();
    cursor.select(QTextCursor::WordUnderCursor);
    d->control->setTextCursor(cursor);
}

// Both bounds must lie in [0, characterCount - 1] or nothing happens. start may exceed end: the
// anchor stays at start, giving a backward selection. Selection and input method are refreshed
// explicitly after the cursor is set.
void QuickTextEdit::select(int start, int end)
{
    Q_D(QuickTextEdit);
    const int count = d->document->characterCount();
    if (start < 0 || end < 0 || start >= count || end >= count)
        return;
    QTextCursor cursor = d->control->textCursor();
    cursor.beginEditBlock();
    cursor.setPosition(start, QTextCursor::MoveAnchor);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.endEditBlock();
    d->control->setTextCursor(cursor);
    updateSelection();
    updateInputMethod();
}

void QuickTextEdit::deselect()
{
    Q_D(QuickTextEdit);
    QTextCursor cursor = d->control->textCursor();
    cursor.clearSelection();
    d->control->setTextCursor(cursor);
}

void QuickTextEdit::moveCursorSelection(int pos)
{
    moveCursorSelection(pos, SelectCharacters);
}

void QuickTextEdit::moveCursorSelection(int pos, SelectionMode mode)
{
    Q_D(QuickTextEdit);
    QTextCursor cursor = d->control->textCursor();
    // The call returns early when the cursor is already at pos, even in word mode, so the ends are
    // not widened.
    if (cursor.position() == pos)
        return;
    if (mode == SelectCharacters) {
        cursor.setPosition(pos, QTextCursor::KeepAnchor);
    } else {
        // Both ends grow to whole words: the anchor's word away from pos,
        // the new end's word away from the anchor.
        const int anchor = cursor.anchor();
        // Example with "hello world", anchor 2 and pos 8: the selection is forward, the anchor
        // widens to StartOfWord 0 and the end to EndOfWord 11, selecting 0..11. With anchor 8 and
        // pos 2 it becomes anchor 11, position 0.
        const bool forward = anchor < pos || (anchor == pos && cursor.position() < pos);
        QTextCursor from(d->document);
        from.setPosition(anchor);
        from.movePosition(forward ? QTextCursor::StartOfWord : QTextCursor::EndOfWord);
        QTextCursor to(d->document);
        to.setPosition(pos);
        to.movePosition(forward ? QTextCursor::EndOfWord : QTextCursor::StartOfWord);
        cursor.setPosition(from.position());
        cursor.setPosition(to.position(), QTextCursor::KeepAnchor);
    }
    d->control->setTextCursor(cursor);
}

// start greater than end only warns and returns false. Otherwise the direction is that of
// QString::isRightToLeft on the text in the clamped range.
bool QuickTextEdit::isRightToLeft(int start, int end)
{
    if (start > end) {
        qmlWarning(this) << "isRightToLeft(start, end) called with the end property being smaller than the start.";
        return false;
    }
    return getText(start, end).isRightToLeft();
}

// ===========================================================================
// Editing commands
// ===========================================================================

void QuickTextEdit::cut()
{
    Q_D(QuickTextEdit);
    d->control->cut();
}

void QuickTextEdit::copy()
{
    Q_D(QuickTextEdit);
    d->control->copy();
}

void QuickTextEdit::paste()
{
    Q_D(QuickTextEdit);
    d->control->paste();
}

void QuickTextEdit::undo()
{
    Q_D(QuickTextEdit);
    d->control->undo();
}

void QuickTextEdit::redo()
{
    Q_D(QuickTextEdit);
    d->control->redo();
}

// The insert uses its own cursor, so the user's cursor stays where it was; valid positions are 0
// to characterCount - 1.
void QuickTextEdit::insert(int position, const QString &text)
{
    Q_D(QuickTextEdit);
    if (position < 0 || position >= d->document->characterCount())
        return;
    QTextCursor cursor(d->document);
    cursor.setPosition(position);
    // Rich text is sticky here. Under AutoText, inserting markup switches the whole item to rich
    // text, and plain inserts never switch it back.
    d->richText = d->richText || (d->format == AutoText && Qt::mightBeRichText(text));
    if (d->richText)
        cursor.insertHtml(text);
    else
        cursor.insertText(text);
    d->control->updateCursorRectangle(false);
}

// A cursor over [start, end], both bounds clamped to the document.
QTextCursor QuickTextEditPrivate::rangeCursor(int start, int end) const
{
    // Example: for "abc" the last position is 3, so a range of (-5, 10) becomes 0..3; start may
    // exceed end and still selects the same span.
    const int last = document->characterCount() - 1;
    QTextCursor cursor(document);
    cursor.setPosition(qBound(0, start, last));
    cursor.setPosition(qBound(0, end, last), QTextCursor::KeepAnchor);
    return cursor;
}

void QuickTextEdit::remove(int start, int end)
{
    Q_D(QuickTextEdit);
    d->rangeCursor(start, end).removeSelectedText();
    d->control->updateCursorRectangle(false);
}

void QuickTextEdit::append(const QString &text)
{
    Q_D(QuickTextEdit);
    QTextCursor cursor(d->document);
    // The edit block makes the whole append one undo step.
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // A new paragraph is opened only when text already exists, so appending to an empty item
    // leaves no blank first line.
    if (!d->document->isEmpty())
        cursor.insertBlock();
    // The rich-or-plain choice applies to this call only; unlike insert, d->richText is left as it
    // was.
    if (d->format == RichText || (d->format == AutoText && Qt::mightBeRichText(text)))
        cursor.insertHtml(text);
    else
        cursor.insertText(text);
    cursor.endEditBlock();
    d->control->updateCursorRectangle(false);
}

void QuickTextEdit::clear()
{
    Q_D(QuickTextEdit);
    // Pending input-method state is dropped before the text it belongs to disappears.
    d->resetInputMethod();
    d->control->clear();
}

QString QuickTextEdit::getText(int start, int end) const
{
    Q_D(const QuickTextEdit);
    const QTextCursor cursor = d->rangeCursor(start, end);
    return d->richText ? cursor.selectedText() : cursor.selection().toPlainText();
}

QString QuickTextEdit::getFormattedText(int start, int end) const
{
    Q_D(const QuickTextEdit);
    const QTextCursor cursor = d->rangeCursor(start, end);
    // Rich text comes back as HTML of the clamped range; plain text comes back as plain text.
    return d->richText ? cursor.selection().toHtml() : cursor.selection().toPlainText();
}
