#pragma once

// The markdown of an editor document, the same as documentToMarkdown()
// gives, kept in parts so that a change costs about the parts it touched: a
// keystroke's check for edits, or a save after it, on a page of a megabyte
// converts a paragraph or two rather than the page.
//
// A part is a run of the root frame's items (DocumentRootItems) between two
// places where the conversion splits the document (see
// DocumentPartsToMarkdown::splitsBetween), which writes each side the same
// without the other: its markdown stays good while nothing in it changes. A
// change (QTextDocument::contentsChange) marks the parts it touches; the next
// markdown() converts from the item before the first part marked (the
// paragraph that ends the part before it, which leaves the conversion as it
// was there) until the conversion splits again where an unmarked part
// begins. Where the split before the marked part is gone, the part before is
// converted too.
//
// The cache lives as the document's child. Main thread only, as the
// document.

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <vector>

class QTextDocument;

class DocumentMarkdownCache : public QObject
{
    Q_OBJECT
public:
    // The document's cache, made on first use.
    static DocumentMarkdownCache *of(QTextDocument *document);

    explicit DocumentMarkdownCache(QTextDocument *document);

    // documentToMarkdown() of the document.
    QString markdown();
    // Converts what changed since for about `budgetMs` (a part at least;
    // a large table is one), so that markdown() has less or nothing left to
    // do: true once nothing is. For a caller that spreads the conversion of
    // a page just loaded over turns of the event loop.
    bool prepare(int budgetMs);
    // The parts the markdown is kept in (0 until it is first asked for).
    int partCount() const { return static_cast<int>(parts_.size()); }

private:
    struct Part
    {
        // Where its first item begins, and its last item written.
        int start = 0;
        int lastItem = -1;
        QString text;
        bool changed = true;
    };
    // What converting changed parts came to.
    enum class Run { Converted, Paused, NeedsPartBefore, Declined };

    void onContentsChange(int position, int removed, int added);
    void onContentsChanged();
    // Converts the changed parts until `deadline`: Converted (all of
    // them), Paused or Declined (the document cannot be converted in parts).
    Run refresh(const QDeadlineTimer &deadline);
    // Converts from the changed part `first` on; `next` is the part after
    // those converted. Past `deadline` it pauses where the conversion splits,
    // the rest marked changed.
    Run convertRun(size_t first, const QDeadlineTimer &deadline, size_t *next);
    void forgetParts();

    QTextDocument *doc_;
    std::vector<Part> parts_;
    QString markdown_;
    bool markdownValid_ = false;
    // A change reported with where it was since the last one that was not:
    // one that was not leaves no part known to be good.
    bool changeReported_ = false;
};
