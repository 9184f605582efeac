#include "notesearch.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "pinyintable.h"
#include "storecontext.h"

namespace {

constexpr int kSnippetLength = 20;
// A text hit's snippet starts this many units before the first query word.
constexpr int kSnippetLead = 10;
// Where a pinyin match "is" in the text: the snippet becomes the text's
// first kSnippetLength + kPinyinPosition - kSnippetLead units.
constexpr int kPinyinPosition = -1;

// The position of the first word when every word occurs in the text ignoring
// case; -1 otherwise.
int DirectMatch(const QString &text, const QStringList &words)
{
    for (const QString &word : words) {
        if (text.indexOf(word, 0, Qt::CaseInsensitive) < 0)
            return -1;
    }
    return text.indexOf(words.first(), 0, Qt::CaseInsensitive);
}

// `length` units of the text from `from`; a start before the text shortens
// the snippet by as much. A surrogate pair cut by either end is left out
// whole rather than split.
QString Snippet(const QString &text, int from, int length)
{
    if (from < 0) {
        length += from;
        from = 0;
    }
    from = std::min(from, text.size());
    int end = std::min<int>(text.size(), from + std::max(length, 0));
    if (from > 0 && from < end && text[from].isLowSurrogate() && text[from - 1].isHighSurrogate())
        ++from;
    if (end > from && end < text.size() && text[end - 1].isHighSurrogate()
        && text[end].isLowSurrogate())
        --end;
    return text.mid(from, end - from);
}

} // namespace

// One search: the query's words, the hits so far and the pages already
// listed.
class NoteSearcher::Walk
{
public:
    Walk(NoteSearcher &searcher, const QStringList &words)
        : searcher_(searcher)
        , words_(words)
    {
        for (const QString &word : words)
            folded_words_ << word.toCaseFolded();
    }

    bool IsFull() const { return hits_.size() >= kMaxHits; }
    QList<SearchNode *> TakeHits() { return std::move(hits_); }

    void VisitCourse(const pennaro::Course &course)
    {
        if (NameMatches(course.GetName()))
            Append(SearchNode::kCourse, course.GetName(), QString(), course.GetId(), 0, 0);
    }

    void VisitChapter(const pennaro::Course &course, const pennaro::Chapter &chapter)
    {
        if (NameMatches(chapter.GetName()))
            Append(SearchNode::kChapter, chapter.GetName(), QString(), course.GetId(),
                chapter.GetId(), 0);
    }

    void VisitPage(const pennaro::Course &course, const pennaro::Chapter &chapter,
        const pennaro::Section &page)
    {
        searcher_.KeepPinyin(page.GetId());
        if (listed_.count(page.GetId()))
            return;
        const QString &text = page.GetContent();
        int type = SearchNode::kPageByName;
        QString snippet;
        if (NameMatches(page.GetName())) {
            snippet = Snippet(text, 0, kSnippetLength);
        } else {
            const int position = TextPosition(page);
            if (position < kPinyinPosition)
                return;
            type = SearchNode::kPageByText;
            snippet = Snippet(text, position - kSnippetLead, kSnippetLength);
        }
        listed_.insert(page.GetId());
        Append(type, page.GetName(), snippet, course.GetId(), chapter.GetId(), page.GetId());
    }

private:
    bool NameMatches(const QString &name) const
    {
        if (DirectMatch(name, words_) >= 0)
            return true;
        return searcher_.table_ && searcher_.table_->MatchPinyin(name, words_);
    }

    // Where the first word is in the page's text, kPinyinPosition for a
    // pinyin match, below that for no match.
    int TextPosition(const pennaro::Section &page)
    {
        const int position = DirectMatch(page.GetContent(), words_);
        if (position >= 0)
            return position;
        if (searcher_.table_
            && ContainsAllWords(searcher_.PagePinyin(page), folded_words_, Qt::CaseSensitive))
            return kPinyinPosition;
        return kPinyinPosition - 1;
    }

    void Append(int type, const QString &title, const QString &content, int course_id,
        int chapter_id, qint64 section_id)
    {
        hits_.append(new SearchNode(type, title, content, course_id, chapter_id, section_id));
    }

    NoteSearcher &searcher_;
    const QStringList &words_;
    // Pinyin is made of case-folded readings, so page texts' pinyin is
    // compared with these without folding every character again.
    QStringList folded_words_;
    QList<SearchNode *> hits_;
    std::unordered_set<qint64> listed_;
};

NoteSearcher::NoteSearcher(const PinyinTable *table)
    : table_(table)
{
}

QList<SearchNode *> NoteSearcher::Search(pennaro::CourseManager &model, const QString &query)
{
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    const QStringList words = query.trimmed().split(kSpaces, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    ++search_count_;
    Walk walk(*this, words);
    for (pennaro::Course *course : model.GetCourses()) {
        walk.VisitCourse(*course);
        for (pennaro::Chapter *chapter : course->GetChapters(false)) {
            if (!walk.IsFull())
                walk.VisitChapter(*course, *chapter);
            for (pennaro::Section *page : chapter->GetSections(false)) {
                if (walk.IsFull())
                    break;
                walk.VisitPage(*course, *chapter, *page);
            }
            if (walk.IsFull())
                break;
        }
        if (walk.IsFull())
            break;
    }
    if (!walk.IsFull())
        DropUnused();
    QList<SearchNode *> hits = walk.TakeHits();
    std::stable_sort(hits.begin(), hits.end(),
        [](const SearchNode *a, const SearchNode *b) { return a->type < b->type; });
    return hits;
}

const QString &NoteSearcher::PagePinyin(const pennaro::Section &page)
{
    CachedPinyin &cached = page_pinyin_[page.GetId()];
    const QString &text = page.GetContent();
    // The cache holds a reference to the text it converted, so that buffer
    // cannot be freed or changed in place: the same buffer is the same text.
    if (cached.last_used == 0 || cached.modify_time != page.GetModifyTime()
        || cached.text.constData() != text.constData() || cached.text.size() != text.size()) {
        cached.modify_time = page.GetModifyTime();
        cached.text = text;
        cached.pinyin = table_->MatchablePinyin(text);
    }
    cached.last_used = search_count_;
    return cached.pinyin;
}

void NoteSearcher::KeepPinyin(qint64 page_id)
{
    const auto it = page_pinyin_.find(page_id);
    if (it != page_pinyin_.end())
        it->second.last_used = search_count_;
}

void NoteSearcher::DropUnused()
{
    for (auto it = page_pinyin_.begin(); it != page_pinyin_.end();) {
        if (it->second.last_used != search_count_)
            it = page_pinyin_.erase(it);
        else
            ++it;
    }
}

QList<SearchNode *> SearchNotes(const QString &query)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    pennaro::CourseManager *model = pennaro::ContextModel();
    if (!model)
        return {};
    // Rebuilt once, when the table is published, which drops pinyin cached
    // from before.
    static std::unique_ptr<NoteSearcher> searcher;
    const PinyinTable *table = PublishedPinyinTable();
    if (!searcher || searcher->table() != table)
        searcher = std::make_unique<NoteSearcher>(table);
    return searcher->Search(*model, query);
}
