// The markdown editor item's events: the order in which a key passes the
// cache delegate, paste, the shortcuts, the block event context and the text
// control, the line keys, and the timed mouse and paint handlers.
#include "basetextedit.h"

#include "meventcontext.h"
#include "mticker.h"
#include "render/mtexteditcachedelegate.h"
#include "shortcutadapter.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

#include <atomic>

namespace {

// Above these a handler's time is logged.
constexpr double kSlowMousePressMs = 100;
constexpr double kSlowMouseMoveMs = 100;
constexpr double kSlowMouseReleaseMs = 10;
constexpr double kSlowPaintMs = 10;

bool isReturn(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isControlD(const QKeyEvent *event)
{
    return (event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_D;
}

// Whether a paint of `ms` is worth a log line: slow, and half as slow again
// as the last one logged. On a machine that paints every frame slowly (a
// software renderer) the log gets a few lines, not one at every frame.
bool isNewSlowestPaint(double ms)
{
    static std::atomic<double> next_logged { kSlowPaintMs };
    double threshold = next_logged.load();
    while (ms >= threshold) {
        if (next_logged.compare_exchange_weak(threshold, ms * 1.5))
            return true;
    }
    return false;
}

// Runs work under the named process-wide stopwatch; its milliseconds.
template <typename Work> double timedMs(const QString &ticker, Work work)
{
    MTicker::start(ticker);
    work();
    return MTicker::elapsedMs(ticker);
}

// Return with Control, Shift or both.
bool isModifiedReturn(const QKeyEvent *event)
{
    return isReturn(event) && (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
}

} // namespace

// ===========================================================================
// Keys
// ===========================================================================

template <typename Event> bool BaseTextEdit::holdWhileOpening(Event *event)
{
    // Behind input still held, so nothing typed overtakes what came first.
    if (!opening_ && heldInput_.empty())
        return false;
    heldInput_.hold(*event);
    event->accept();
    return true;
}

// A new open may have begun since this was queued: the input then waits for
// that page.
void BaseTextEdit::applyHeldInput()
{
    if (opening_ || heldInput_.empty())
        return;
    qDebug() << "[BaseTextEdit] applying" << heldInput_.size() << "input events held while the page opened";
    heldInput_.replay([this](QEvent *event) {
        switch (event->type()) {
        case QEvent::KeyPress:
            keyPressEvent(static_cast<QKeyEvent *>(event));
            break;
        case QEvent::KeyRelease:
            keyReleaseEvent(static_cast<QKeyEvent *>(event));
            break;
        default:
            inputMethodEvent(static_cast<QInputMethodEvent *>(event));
            break;
        }
    });
}

void BaseTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (holdWhileOpening(event))
        return;
    if (cacheDelegate_ && cacheDelegate_->onKeyPress(event, this))
        return;
    if (isPasteKey(event)) {
        pasteFromClipboard();
        return;
    }
    if (joinNextBlock(event))
        return;
    event->ignore();
    // Qt's X11 bindings read Control+D as Delete and Shift+Return as a line
    // separator: the text control must not act on the keys the line
    // handling below owns, nor on one a shortcut action took.
    bool actionRan = false;
    if (shortcutAdapter_ && event->key() != Qt::Key_unknown)
        actionRan = shortcutAdapter_->matchKeyEvent(event);
    eventContext_->preKeyPress(event, cursorPosition());
    if (!event->isAccepted() && !actionRan && !isLineKey(event)) {
        QuickTextEdit::keyPressEvent(event);
        eventContext_->postKeyPress(event, cursorPosition());
    }
    if (!event->text().isEmpty() && event->key() != Qt::Key_Backtab)
        eventContext_->onTextInput(cursorPosition(), event->text());
    handleLineKeys(event);
    // Tab types into the page, so Shift+Tab does not move the focus out of
    // it either: what is typed next would go nowhere.
    if (event->key() == Qt::Key_Backtab)
        event->accept();
}

bool BaseTextEdit::isPasteKey(QKeyEvent *event)
{
    return event->matches(QKeySequence::Paste)
        || ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_V);
}

bool BaseTextEdit::isLineKey(QKeyEvent *event)
{
    return isControlD(event) || isModifiedReturn(event);
}

// A picture when the clipboard holds one, else its text. The selection is
// replaced only when something will be inserted.
void BaseTextEdit::pasteFromClipboard()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *mime = clipboard->mimeData(QClipboard::Clipboard);
    const bool mayHavePicture = cacheDelegate_ && mime && (mime->hasImage() || mime->hasUrls());
    const QString text = clipboard->text(QClipboard::Clipboard);
    if (!mayHavePicture && text.isEmpty())
        return;
    if (selectionStart() != selectionEnd()) {
        QTextCursor cursor(document_);
        cursor.setPosition(selectionStart());
        cursor.setPosition(selectionEnd(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (!pasteImage() && !text.isEmpty())
        pasteText(text);
}

// Delete with a selection removes the selection only, wherever it ends.
bool BaseTextEdit::joinNextBlock(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Delete || selectionStart() != selectionEnd())
        return false;
    const int caret = cursorPosition();
    const QTextBlock block = document_->findBlock(caret);
    if (caret != block.position() + block.length() - 1 || !block.next().isValid())
        return false;
    setCursorPosition(caret + 1);
    eventContext_->onBlockEnter(cursorPosition());
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(), false, 1);
    keyPressEvent(&backspace);
    return true;
}

void BaseTextEdit::handleLineKeys(QKeyEvent *event)
{
    if (isControlD(event)) {
        deleteLineUnderCursor();
    } else if (isReturn(event)) {
        const bool control = event->modifiers() & Qt::ControlModifier;
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        if (control && shift)
            openBlockAbove();
        else if (control || shift)
            openBlockBelow();
    }
}

// The visual line goes; so does the separator after it when the line ended
// its paragraph. Inside a wrapped paragraph the character after the line is
// the next line's first letter, and stays.
void BaseTextEdit::deleteLineUnderCursor()
{
    QTextCursor cursor = textCursor();
    cursor.select(QTextCursor::LineUnderCursor);
    cursor.removeSelectedText();
    if (cursor.atBlockEnd() && !cursor.atEnd())
        cursor.deleteChar();
}

void BaseTextEdit::openBlockAbove()
{
    QTextCursor cursor = textCursor();
    if (cursor.block() == document_->firstBlock()) {
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.insertBlock();
        cursor.movePosition(QTextCursor::PreviousBlock);
    } else {
        cursor.movePosition(QTextCursor::PreviousBlock);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertBlock();
    }
    setCursorPosition(cursor.position());
}

void BaseTextEdit::openBlockBelow()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertBlock();
    setCursorPosition(cursor.position());
}

void BaseTextEdit::keyReleaseEvent(QKeyEvent *event)
{
    if (holdWhileOpening(event))
        return;
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_V)
        return;
    QuickTextEdit::keyReleaseEvent(event);
    if (selectionStart() == selectionEnd())
        eventContext_->onKeyRelease(cursorPosition());
}

void BaseTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (holdWhileOpening(event))
        return;
    QuickTextEdit::inputMethodEvent(event);
    if (!event->commitString().isEmpty())
        eventContext_->onTextInput(cursorPosition(), event->commitString());
}

// ===========================================================================
// Mouse, wheel and paint
// ===========================================================================

void BaseTextEdit::mousePressEvent(QMouseEvent *event)
{
    // A read-only editor takes no focus on a click; one whose page is still
    // opening does, so that what is typed next is held for the page.
    if (opening_)
        forceActiveFocus(Qt::MouseFocusReason);
    QuickTextEdit::mousePressEvent(event);
    const double ms = timedMs(QStringLiteral("BaseTextEdit::mousePressEvent"),
        [&] { eventContext_->onMousePress(cursorPosition()); });
    if (ms > kSlowMousePressMs)
        qDebug() << "[MTicker][BaseTextEdit] mouse press event:" << ms;
}

void BaseTextEdit::mouseMoveEvent(QMouseEvent *event)
{
    const double ms = timedMs(QStringLiteral("mouseMoveEvent"), [&] {
        QuickTextEdit::mouseMoveEvent(event);
        eventContext_->onMouseMoveEvent(event);
    });
    if (ms > kSlowMouseMoveMs)
        qWarning() << "[MTicker][BaseTextEdit] mouse move event:" << ms;
}

void BaseTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const double ms = timedMs(QStringLiteral("mouseReleaseEvent"), [&] {
        QuickTextEdit::mouseReleaseEvent(event);
        eventContext_->onMouseRelease(event, cursorPosition());
    });
    if (ms > kSlowMouseReleaseMs)
        qWarning() << "[MTicker][BaseTextEdit] mouse release event time:" << ms;
}

void BaseTextEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QuickTextEdit::mouseDoubleClickEvent(event);
    const QString selected = selectedText().trimmed();
    if (!selected.isEmpty() && cacheDelegate_)
        cacheDelegate_->onTextDoubleClick(selected);
}

// The enclosing flickable scrolls: the default handling ignores the event.
void BaseTextEdit::wheelEvent(QWheelEvent *event)
{
    preparePainters();
    QQuickItem::wheelEvent(event);
}

// The scene graph may run this on its render thread; the ticker is the
// process-wide named stopwatch, which locks.
QSGNode *BaseTextEdit::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data)
{
    QSGNode *node = nullptr;
    const double ms = timedMs(
        QStringLiteral("updatePaintNode"), [&] { node = QuickTextEdit::updatePaintNode(oldNode, data); });
    if (isNewSlowestPaint(ms))
        qWarning() << "[BaseTextEdit][updatePaintNode] update paint node time(ms):" << ms;
    return node;
}
