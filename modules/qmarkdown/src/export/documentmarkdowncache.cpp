#include "documentmarkdowncache.h"

#include "documentmarkdown.h"
#include "dom/mhtmldom.h"
#include "h2m/htmltomarkdown.h"
#include "mtexthtmlexporter.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QTextDocument>

#include <climits>

DocumentMarkdownCache *DocumentMarkdownCache::of(QTextDocument *document)
{
    auto *cache = document->findChild<DocumentMarkdownCache *>(QString(), Qt::FindDirectChildrenOnly);
    return cache ? cache : new DocumentMarkdownCache(document);
}

DocumentMarkdownCache::DocumentMarkdownCache(QTextDocument *document)
    : QObject(document)
    , doc_(document)
{
    // A document reports where it changed only once it has a layout.
    document->documentLayout();
    connect(document, &QTextDocument::contentsChange, this, &DocumentMarkdownCache::onContentsChange);
    connect(document, &QTextDocument::contentsChanged, this, &DocumentMarkdownCache::onContentsChanged);
}

QString DocumentMarkdownCache::markdown()
{
    if (markdownValid_)
        return markdown_;
    if (refresh(QDeadlineTimer(QDeadlineTimer::Forever)) != Run::Converted) {
        forgetParts();
        return documentToMarkdown(doc_);
    }
    int size = 0;
    for (const Part &part : parts_)
        size += part.text.size();
    QString written;
    written.reserve(size);
    for (const Part &part : parts_)
        written += part.text;
    markdown_ = DocumentPartsToMarkdown::markdownOfPage(std::move(written));
    markdownValid_ = true;
    return markdown_;
}

bool DocumentMarkdownCache::prepare(int budgetMs)
{
    if (markdownValid_)
        return true;
    switch (refresh(QDeadlineTimer(budgetMs))) {
    case Run::Paused:
        return false;
    case Run::Declined:
        // markdown() converts the whole page.
        forgetParts();
        return true;
    default:
        return true;
    }
}

void DocumentMarkdownCache::onContentsChange(int position, int removed, int added)
{
    changeReported_ = true;
    markdownValid_ = false;
    // A page loaded or replaced: nothing of the parts stays.
    if (removed > 0 && removed >= doc_->characterCount() / 2) {
        forgetParts();
        return;
    }
    const int delta = added - removed;
    const int changedEnd = position + removed;
    for (size_t i = 0; i < parts_.size(); ++i) {
        Part &part = parts_[i];
        const int end = i + 1 < parts_.size() ? parts_[i + 1].start : INT_MAX;
        // A part is touched where its text changed, and where the change
        // ends right at its start (the block before it may have joined its
        // first one).
        if (part.start <= changedEnd && end > position)
            part.changed = true;
        if (part.start > position)
            part.start = part.start >= changedEnd ? part.start + delta : position + added;
        if (part.lastItem >= changedEnd && part.lastItem > position)
            part.lastItem += delta;
    }
}

void DocumentMarkdownCache::onContentsChanged()
{
    // Changed without a word of where (a document without a layout, or a
    // change the document does not place).
    if (!changeReported_) {
        markdownValid_ = false;
        forgetParts();
    }
    changeReported_ = false;
}

void DocumentMarkdownCache::forgetParts()
{
    parts_.clear();
}

DocumentMarkdownCache::Run DocumentMarkdownCache::refresh(const QDeadlineTimer &deadline)
{
    if (parts_.empty())
        parts_.push_back(Part());
    size_t first = 0;
    while (true) {
        while (first < parts_.size() && !parts_[first].changed)
            ++first;
        if (first == parts_.size())
            return Run::Converted;
        size_t next = first;
        const Run run = convertRun(first, deadline, &next);
        if (run == Run::NeedsPartBefore)
            parts_[--first].changed = true;
        else if (run != Run::Converted)
            return run;
        else
            first = next;
        if (deadline.hasExpired())
            return Run::Paused;
    }
}

DocumentMarkdownCache::Run DocumentMarkdownCache::convertRun(
    size_t first, const QDeadlineTimer &deadline, size_t *next)
{
    const int runStart = first > 0 ? parts_[first].start : 0;
    // From the paragraph that ends the part before: the conversion is then
    // where it was when the run began.
    const int from = first > 0 ? parts_[first - 1].lastItem : 0;
    bool inPrefix = first > 0;
    bool splitElsewhere = false;
    std::vector<Part> converted;
    Part open;
    open.start = runStart;
    open.changed = false;
    int current = -1;
    int previous = -1;
    int cut = 0;
    // The unchanged part the run ends before, once the conversion splits
    // where it begins.
    size_t scan = first + 1;
    size_t stopAt = 0;
    bool paused = false;

    silk::MHtmlElementReader reader;
    DocumentPartsToMarkdown markdown(first == 0 ? doc_->characterCount() : 0);
    reader.handOnParts(
        DocumentPartsToMarkdown::splitsBetween,
        [&](silk::MHtmlTree part) {
            // Handed on as the item `current` begins: the part ended with
            // `previous`.
            markdown.add(part);
            const int length = markdown.writtenLength();
            if (inPrefix) {
                inPrefix = false;
                splitElsewhere = current != runStart;
            } else {
                open.lastItem = previous;
                open.text = markdown.written().mid(cut, length - cut);
                converted.push_back(std::move(open));
                open = Part();
                open.start = current;
                open.changed = false;
            }
            cut = length;
            while (scan < parts_.size() && parts_[scan].start < current)
                ++scan;
            if (scan < parts_.size() && parts_[scan].start == current && !parts_[scan].changed)
                stopAt = scan;
            else if (!converted.empty() && deadline.hasExpired())
                paused = true;
        },
        0);
    int htmlBytes = 0;
    const bool written = MTextHtmlExporter(doc_).writeElementsFrom(
        "utf-8", &reader, from,
        [&](int key) {
            previous = current;
            current = key;
            return stopAt == 0 && !splitElsewhere && !paused;
        },
        &htmlBytes);
    if (!written)
        return Run::Declined;
    if (splitElsewhere || inPrefix)
        return Run::NeedsPartBefore;
    size_t end = stopAt;
    if (paused && stopAt == 0) {
        // The rest from where it paused, the part open there, is to do.
        end = scan;
        if (end == parts_.size() || parts_[end].start != open.start)
            parts_.insert(parts_.begin() + end, open);
        parts_[end].changed = true;
    } else if (stopAt == 0) {
        const silk::MHtmlTree last = reader.take();
        if (!last)
            return Run::Declined;
        const QString text = markdown.finishParts(last);
        open.lastItem = current;
        open.text = text.mid(cut);
        converted.push_back(std::move(open));
        end = parts_.size();
    }
    const size_t count = converted.size();
    parts_.erase(parts_.begin() + first, parts_.begin() + end);
    parts_.insert(parts_.begin() + first, std::make_move_iterator(converted.begin()),
        std::make_move_iterator(converted.end()));
    *next = first + count;
    return Run::Converted;
}
