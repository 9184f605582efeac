#pragma once

#include <unordered_map>

#include <QList>
#include <QString>
#include <QStringList>

#include "searchnode.h"

class PinyinTable;

namespace pennaro {
class CourseManager;
class Section;
} // namespace pennaro

// Finds the notebooks, sections and pages whose name, or whose page text,
// contains every word of a query, either literally (ignoring case) or in the
// text's toneless pinyin. Keeps the pinyin of page texts between searches,
// keyed by each page's modify_time, so that typing in the search box does not
// convert every page again. Main thread only, like the model it reads.
class NoteSearcher
{
public:
    static constexpr int kMaxHits = 100;

    // Without a table only literal matches are found. The table is not owned
    // and must outlive the searcher.
    explicit NoteSearcher(const PinyinTable *table);

    const PinyinTable *table() const { return table_; }

    // The hits, at most kMaxHits, ordered by type (notebooks, sections, pages
    // by name, pages by text) and within a type in the model's order:
    // notebooks by id, sections and pages by sort_id, highest first. A page
    // is listed at most once. Empty when the query has no words. The caller
    // owns the nodes.
    QList<SearchNode *> Search(pennaro::CourseManager &model, const QString &query);

private:
    struct CachedPinyin
    {
        qint64 modify_time = 0;
        // The text the pinyin was made from, kept shared (not copied) to
        // tell an edit that did not move modify_time.
        QString text;
        QString pinyin;
        quint64 last_used = 0;
    };

    class Walk;

    const QString &PagePinyin(const pennaro::Section &page);
    // Marks the page's cached pinyin as still wanted by this search.
    void KeepPinyin(qint64 page_id);
    // Forgets the pinyin of pages the last complete walk did not reach
    // (deleted pages, another user's).
    void DropUnused();

    const PinyinTable *table_;
    std::unordered_map<qint64, CachedPinyin> page_pinyin_;
    quint64 search_count_ = 0;
};

// Searches the signed-in user's model with the process-wide pinyin table
// (once InitPinyinTable has run); empty when no user is signed in. Main
// thread only. The caller owns the nodes.
QList<SearchNode *> SearchNotes(const QString &query);
