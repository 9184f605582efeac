#pragma once

#include "logicframe.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>

#include <memory>
#include <vector>

class BaseTextEdit;
class QTextDocument;

namespace silk {
class FinderPainter;
}

// Find in page: every occurrence of a text in an editor's document, painted
// under the text (the current hit in a stronger colour), the current hit
// scrolled into view of the editor's flickable as the user steps through
// them. The search is a plain case-insensitive substring search; hits never
// overlap.
//
// Changes to the text, the content size or the scroll position only mark
// the hits stale; the next tick of the editor's logic frame searches again,
// without scrolling, so at most one search runs per frame.
//
// Scrolling needs the editor's QObject parent to be a QQuickFlickable (as
// QML makes it when the editor is declared inside one); without one the
// hits are drawn and nothing scrolls.
//
// GUI thread only. The page wrapper owns it; it may outlive its editor.
class MarkdownFinder : public QObject, public silk::LogicFrameObserver
{
    Q_OBJECT
public:
    static const QColor kCurrentHitColor; // "#ff9632"
    static const QColor kOtherHitColor; // "#ffff00"

    // Adds its painter to the editor and follows the editor's logic frame;
    // an editor not yet completed has none, and the finder joins the frame
    // once the editor starts it.
    MarkdownFinder(QObject *parent, QTextDocument *document, BaseTextEdit *editor);
    ~MarkdownFinder() override;

    // Count and index go to 0; an empty text clears the highlights, any
    // other is searched and its first hit scrolled into view.
    void setFindText(const QString &text);
    // The next and the previous hit, wrapping around; nothing without hits.
    void moveDown();
    void moveUp();
    // Hides the highlights; text, count and index stay, and the next change
    // of the page or the view brings them back.
    void close();

    int maxIndex() const { return count_; }
    // 0-based; always below maxIndex() when there are hits, else 0.
    int selectIndex() const { return index_; }
    QString findText() const { return text_; }
    const std::shared_ptr<silk::FinderPainter> &painter() const { return painter_; }

    void OnLogicFrame(qint64 now) override;

public Q_SLOTS:
    void onMarkdownTextChanged();
    void onViewChanged();

private:
    void attachToLogicFrame();
    std::vector<QTextCursor> findHits() const;
    // Searches again, makes `wanted` (clamped) the current hit and, when
    // asked, scrolls it into view.
    void search(int wanted, bool scroll);
    void highlightHit(const QTextCursor &hit, const QColor &color);
    void scrollTo(const QTextCursor &hit);
    void repaint();

    QString text_;
    QPointer<QTextDocument> document_;
    QPointer<BaseTextEdit> editor_;
    QPointer<silk::LogicFrame> frame_;
    std::shared_ptr<silk::FinderPainter> painter_;
    bool stale_ = false;
    // Set while a page opens: its first hit is scrolled to once it is whole.
    bool scrollWhenWhole_ = false;
    int count_ = 0;
    int index_ = 0;
};
