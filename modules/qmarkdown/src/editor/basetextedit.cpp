// The markdown editor item: construction, its host side for the render tree,
// the loading counter and the QML invokables. Its event order is in
// basetexteditevents.cpp; paste of pictures, the insert commands and width
// fitting in basetexteditcontent.cpp.
#include "basetextedit.h"

#include "basedocumentlayout.h"
#include "codelinepainter.h"
#include "meventcontext.h"
#include "quicktextdocument.h"
#include "quicktextedit_p.h"
#include "render/mtexteditcachedelegate.h"
#include "shortcutadapter.h"
#include "textformat/mtextformatproperty.h"
#include "textlinepainter.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>

namespace {

// The popups the main page declares inside the editor; standalone page
// windows declare none.
constexpr const char *kPopups[] = { "popup_image", "popup_text", "popup_code", "popup_math" };

} // namespace

BaseTextEdit::BaseTextEdit(QQuickItem *parent)
    : QuickTextEdit(*new QuickTextEditPrivate, parent)
    , document_(textDocument()->textDocument())
    , layout_(new BaseDocumentLayout(document_))
{
    document_->setDocumentLayout(layout_);
    eventContext_ = std::make_unique<MEventContext>(document_, this);
    fitTimer_.setSingleShot(true);
    connect(&fitTimer_, &QTimer::timeout, this, [this] { fitContentToWidth(fitWidth_); });
    connect(this, &QuickTextEdit::textChanged, this, &BaseTextEdit::onTextChanged);
    connect(this, &QuickTextEdit::linkActivated, this, &BaseTextEdit::onLinkActivated);
    connect(this, &QuickTextEdit::linkHovered, this, &BaseTextEdit::onLinkHovered);
    connect(this, &QuickTextEdit::cursorPositionChanged, this,
        [this] { eventContext_->updateCodeBlockPopupAtCursor(); });
    shortcutAdapter_ = new ShortcutAdapter(this);
    codeLinePainter_ = std::make_shared<silk::CodeLinePainter>();
    addPainter(codeLinePainter_);
    // A re-wrap moves the numbered lines without changing the text.
    connect(this, &QuickTextEdit::contentSizeChanged, this, &BaseTextEdit::preparePaintersOnceOpen);
}

BaseTextEdit::~BaseTextEdit() = default;

// ===========================================================================
// The render tree's host
// ===========================================================================

qreal BaseTextEdit::width() const
{
    return QQuickItem::width();
}

QFont BaseTextEdit::font() const
{
    return QuickTextEdit::font();
}

QTextDocument *BaseTextEdit::document() const
{
    return document_;
}

MTextEditCacheDelegate *BaseTextEdit::cacheDelegate() const
{
    return cacheDelegate_.get();
}

void BaseTextEdit::setCacheDelegate(MTextEditCacheDelegate *delegate)
{
    cacheDelegate_.reset(delegate);
}

// A page is inserted in thousands of edits: the item's per-edit work (size,
// line count, line numbers) runs once, when the insertion ends.
void BaseTextEdit::beginInsert()
{
    inserting_ = true;
    holdTextChanges(true);
}

void BaseTextEdit::endInsert()
{
    inserting_ = false;
    holdTextChanges(false);
    fitWhenLoaded();
}

void BaseTextEdit::insertRenderedPage(const QTextDocumentFragment &page)
{
    beginInsert();
    // The caret stays where it was: a caret at the end would go along with
    // every slice, and the view with it to the bottom of the page.
    const int caret = cursorPosition();
    // Turning undo off empties its stacks, as the loader does after loading.
    const bool undo = document_->isUndoRedoEnabled();
    document_->setUndoRedoEnabled(false);
    QTextCursor end(document_);
    end.movePosition(QTextCursor::End);
    end.insertFragment(page);
    document_->setUndoRedoEnabled(undo);
    setCursorPosition(caret);
    endInsert();
}

void BaseTextEdit::setOpening(bool opening)
{
    const bool opened = opening_ && !opening;
    opening_ = opening;
    if (opened)
        preparePainters();
    if (!opening && !heldInput_.empty())
        QMetaObject::invokeMethod(this, &BaseTextEdit::applyHeldInput, Qt::QueuedConnection);
}

// The painters look at the whole page (every line of every code block):
// prepared after each slice of an open, they would make the open quadratic.
void BaseTextEdit::preparePaintersOnceOpen()
{
    if (!opening_)
        preparePainters();
}

void BaseTextEdit::refresh()
{
    updateWholeDocument();
}

QTextCursor BaseTextEdit::textCursor() const
{
    QTextCursor cursor(document_);
    cursor.setPosition(cursorPosition());
    return cursor;
}

// ===========================================================================
// Loading state
// ===========================================================================

void BaseTextEdit::increaseLoadingObject()
{
    ++loadingObjects_;
}

void BaseTextEdit::decreaseLoadingObject()
{
    const int now = --loadingObjects_;
    if (now < 0) {
        qDebug() << "error decreaseLoadingObject:" << now;
        // A stray completion must not leave the counter short, or the next
        // page's last task would end its load early.
        loadingObjects_.store(0);
        return;
    }
    // The page is complete: its rendering is not something to undo.
    if (now == 0 && undoHistoryHolds_ == 0)
        document_->clearUndoRedoStacks();
    if (now == 0)
        fitWhenLoaded();
}

void BaseTextEdit::resetEditor()
{
    document_->clear();
    loadingObjects_.store(0);
    for (const char *name : kPopups) {
        if (QObject *popup = findPopup(name))
            popup->setProperty("visible", false);
    }
}

QObject *BaseTextEdit::findPopup(const char *name) const
{
    return findChild<QObject *>(QLatin1String(name));
}

// ===========================================================================
// QML invokables
// ===========================================================================

void BaseTextEdit::onMathUpdate(QString latex)
{
    eventContext_->replaceMathBlock(latex);
}

void BaseTextEdit::onMousePositionChanged(int, int) { }

QTextCursor BaseTextEdit::frameCursor(int frame_position) const
{
    QTextCursor cursor(document_);
    cursor.setPosition(document_->findBlock(frame_position).position());
    return cursor;
}

QString BaseTextEdit::getFrameLanguage(int frame_position)
{
    const QTextFrameFormat format = frameCursor(frame_position).currentFrame()->frameFormat();
    if (!format.hasProperty(silk::FrameLanguageProperty))
        return QStringLiteral("None");
    QString language = format.stringProperty(silk::FrameLanguageProperty).toLower();
    if (!language.isEmpty())
        language[0] = language[0].toUpper();
    return language;
}

void BaseTextEdit::onSelectCodeLanguage(int frame_position, QString language)
{
    QTextFrame *frame = frameCursor(frame_position).currentFrame();
    QTextFrameFormat format = frame->frameFormat();
    format.setProperty(silk::FrameLanguageProperty, language.toLower());
    frame->setFrameFormat(format);
}

// ===========================================================================
// Text and link signals
// ===========================================================================

void BaseTextEdit::onTextChanged()
{
    eventContext_->onTextChanged(cursorPosition());
    preparePaintersOnceOpen();
}

std::shared_ptr<silk::TextLinePainter> BaseTextEdit::fillTextLinePainter()
{
    if (!textLinePainter_)
        textLinePainter_ = std::make_shared<silk::TextLinePainter>();
    textLinePainter_->clear();
    QAbstractTextDocumentLayout *layout = document_->documentLayout();
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        textLinePainter_->addLine(
            block.blockNumber(), int(layout->blockBoundingRect(block).top()), block.position());
    }
    return textLinePainter_;
}

// The link and the selection are page content: they stay out of the log.
void BaseTextEdit::onLinkActivated(QString)
{
    qDebug() << "link activated:";
    deselect();
}

void BaseTextEdit::onLinkHovered(QString)
{
    qDebug() << "link hovered:";
}

void BaseTextEdit::enterBlock(int position)
{
    eventContext_->onBlockEnter(position);
}

void BaseTextEdit::pasteText(QString text)
{
    eventContext_->pasteText(text);
}
