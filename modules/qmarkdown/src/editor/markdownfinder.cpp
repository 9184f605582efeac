#include "markdownfinder.h"

#include "basetextedit.h"
#include "finderpainter.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <private/qquickflickable_p.h>

#include <algorithm>

namespace {

constexpr int kHitRadius = 2;

// The laid-out line holding a document position, invalid when there is none.
QTextLine lineAt(const QTextBlock &block, int position)
{
    const QTextLayout *layout = block.layout();
    return layout ? layout->lineForTextPosition(position - block.position()) : QTextLine();
}

} // namespace

const QColor MarkdownFinder::kCurrentHitColor(QStringLiteral("#ff9632"));
const QColor MarkdownFinder::kOtherHitColor(QStringLiteral("#ffff00"));

MarkdownFinder::MarkdownFinder(QObject *parent, QTextDocument *document, BaseTextEdit *editor)
    : QObject(parent)
    , document_(document)
    , editor_(editor)
    , painter_(std::make_shared<silk::FinderPainter>())
{
    editor->addPainter(painter_);
    connect(editor, &QuickTextEdit::textChanged, this, &MarkdownFinder::onMarkdownTextChanged);
    connect(editor, &QuickTextEdit::contentSizeChanged, this, &MarkdownFinder::onViewChanged);
    if (auto *flickable = qobject_cast<QQuickFlickable *>(editor->parent()))
        connect(flickable, &QQuickFlickable::contentYChanged, this, &MarkdownFinder::onViewChanged);
    if (editor->logicFrame())
        attachToLogicFrame();
    else
        connect(editor, &QuickTextEdit::logicFrameStarted, this, &MarkdownFinder::attachToLogicFrame);
}

// The frame keeps plain pointers to its observers: leave it before going.
MarkdownFinder::~MarkdownFinder()
{
    if (frame_)
        frame_->RemoveObserver(this);
}

void MarkdownFinder::attachToLogicFrame()
{
    if (frame_ || !editor_ || !editor_->logicFrame())
        return;
    frame_ = editor_->logicFrame();
    frame_->AddObserver(this);
}

void MarkdownFinder::setFindText(const QString &text)
{
    count_ = 0;
    index_ = 0;
    text_ = text;
    if (text.isEmpty()) {
        painter_->clear();
    } else if (editor_ && editor_->isOpening()) {
        // Found and shown once the page is whole.
        painter_->clear();
        stale_ = true;
        scrollWhenWhole_ = true;
    } else {
        search(0, true);
    }
    repaint();
}

void MarkdownFinder::moveDown()
{
    if (count_ > 0)
        search((index_ + 1) % count_, true);
}

void MarkdownFinder::moveUp()
{
    if (count_ > 0)
        search((index_ + count_ - 1) % count_, true);
}

void MarkdownFinder::close()
{
    painter_->clear();
    repaint();
}

void MarkdownFinder::OnLogicFrame(qint64)
{
    // A page going in slice by slice is searched once, when it is whole.
    if (!stale_ || (editor_ && editor_->isOpening()))
        return;
    stale_ = false;
    if (!text_.isEmpty())
        search(index_, scrollWhenWhole_);
    scrollWhenWhole_ = false;
}

void MarkdownFinder::onMarkdownTextChanged()
{
    stale_ = true;
}

void MarkdownFinder::onViewChanged()
{
    stale_ = true;
}

std::vector<QTextCursor> MarkdownFinder::findHits() const
{
    std::vector<QTextCursor> hits;
    if (!document_ || text_.isEmpty())
        return hits;
    QTextCursor cursor(document_);
    while (!cursor.atEnd()) {
        cursor = document_->find(text_, cursor);
        if (cursor.isNull())
            break;
        hits.push_back(cursor);
    }
    return hits;
}

// The hits are all found before one is made current: an edit may have left
// fewer than the index, and the index must then point at the last hit
// rather than past the end.
void MarkdownFinder::search(int wanted, bool scroll)
{
    const bool hadRects = !painter_->entries().empty();
    painter_->clear();
    const std::vector<QTextCursor> hits = findHits();
    count_ = int(hits.size());
    index_ = count_ > 0 ? std::clamp(wanted, 0, count_ - 1) : 0;
    for (int i = 0; i < count_; ++i)
        highlightHit(hits[size_t(i)], i == index_ ? kCurrentHitColor : kOtherHitColor);
    if (scroll && count_ > 0)
        scrollTo(hits[size_t(index_)]);
    // Also when the last hit went: its rectangles must not stay on screen.
    if (count_ > 0 || hadRects)
        repaint();
}

// One rectangle per character, as high as its line, so a hit that wraps is
// drawn on both lines. The block's laid-out rectangle already holds every
// frame margin and padding, table cell and list indent above it.
void MarkdownFinder::highlightHit(const QTextCursor &hit, const QColor &color)
{
    QAbstractTextDocumentLayout *layout = document_->documentLayout();
    for (int p = hit.selectionStart(); p < hit.selectionEnd(); ++p) {
        const QTextBlock block = document_->findBlock(p);
        // The block's rectangle first: it lays the block out when it is not yet.
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        const QTextLine line = lineAt(block, p);
        if (!line.isValid())
            continue;
        const int relative = p - block.position();
        const qreal x = line.cursorToX(relative);
        const qreal width = line.cursorToX(relative + 1) - x;
        painter_->addRect(QRectF(origin.x() + x, origin.y() + line.y(), width, line.height()), color,
            kHitRadius);
    }
}

// The line holding the hit's end comes to the top when it lies above the
// view, to the bottom when it lies below; a visible line does not move.
void MarkdownFinder::scrollTo(const QTextCursor &hit)
{
    auto *flickable = editor_ ? qobject_cast<QQuickFlickable *>(editor_->parent()) : nullptr;
    const int position = hit.selectionEnd();
    if (!flickable)
        return;
    // The rectangle first: it lays the block out when it is not yet.
    const QRectF line = editor_->positionToRectangle(position);
    if (!lineAt(document_->findBlock(position), position).isValid())
        return;
    const qreal y = editor_->mapToItem(flickable->contentItem(), line.topLeft()).y();
    if (flickable->contentY() > y)
        flickable->setContentY(y);
    else if (y > flickable->contentY() + flickable->height())
        flickable->setContentY(y - flickable->height() + line.height());
}

void MarkdownFinder::repaint()
{
    if (editor_)
        editor_->refresh();
}
