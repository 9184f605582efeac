// Searching a large notebook model: literal matching only (the reference),
// pinyin with every page converted again (the first search), and pinyin
// with the pages' pinyin kept from the search before.
#include <memory>
#include <random>
#include <vector>

#include <QFile>

#include <benchmark/benchmark.h>

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "notesearch.h"
#include "pinyintable.h"

namespace {

// 10,000 pages, a new section every 100, gives 100 sections.
constexpr int kPages = 10000;
constexpr int kPagesPerSection = 100;
constexpr int kPageBytes = 2048;
// Neither literally in any page nor in any pinyin ("qw" never occurs), so
// every search walks the whole model, as most keystrokes in the box do.
const QString kQuery = QStringLiteral("qwen beijing");

// Each drawn character is tallied as 3 UTF-8 bytes in MixedText.
const QString kHan = QStringLiteral("的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就"
                                    "分对成会可主发年动同工也能下过子说"
                                    "产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高"
                                    "自二理起小物现实加量都两体制机当使"
                                    "点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相"
                                    "全表间样与关各重新线内数正心反你明"
                                    "看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情"
                                    "者最立代想已通并提直题党程展五果料");
const char *const kLatin[] = { "note", "meeting", "todo", "draft", "review", "plan", "release",
    "markdown", "sync", "search", "C++", "Qt", "2024", "page", "idea" };

// About kPageBytes of UTF-8: runs of Chinese characters between Latin words.
QString MixedText(std::mt19937 &random)
{
    QString text;
    int bytes = 0;
    // Each round adds 12 drawn characters and one word between spaces, tallied as 36 + word length
    // + 2 (for "note", 42), until the tally reaches kPageBytes, so a page can overshoot by up to
    // one round.
    while (bytes < kPageBytes) {
        for (int i = 0; i < 12; ++i)
            text += kHan[int(random() % kHan.size())];
        const QLatin1String word(kLatin[random() % (sizeof(kLatin) / sizeof(kLatin[0]))]);
        text += ' ' + word + ' ';
        bytes += 12 * 3 + word.size() + 2;
    }
    return text;
}

class LargeModel
{
public:
    // Built on the first call and shared by all three benchmarks; each calls Get before its timed
    // loop, so building the model is never timed.
    static LargeModel &Get()
    {
        static LargeModel model;
        return model;
    }

    pennaro::CourseManager manager;
    PinyinTable table;

private:
    LargeModel()
    {
        QFile file(QStringLiteral(":/assets/pinyin_utf8.txt"));
        // When the resource cannot be opened the table is left unread.
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            table.Read(&file);
        // A fixed seed, so every run searches the same pages.
        std::mt19937 random(20240611);
        auto *course = Keep(new pennaro::Course(1, QStringLiteral("笔记本 notebook")));
        manager.AddCourseToList(course);
        pennaro::Chapter *chapter = nullptr;
        for (int i = 0; i < kPages; ++i) {
            // True at i == 0, so `chapter` is set before the first page uses it.
            if (i % kPagesPerSection == 0) {
                chapter = Keep(new pennaro::Chapter(i, 1, QStringLiteral("分区 %1").arg(i)));
                chapter->SetSortId(i);
                course->AddChapterToList(chapter);
            }
            // Page ids start at 1; sort ids and modify times follow the page index.
            auto *page = Keep(new pennaro::Section(
                i + 1, chapter->GetId(), QStringLiteral("页面 page %1").arg(i), MixedText(random)));
            page->SetSortId(i);
            page->SetModifyTime(1000 + i);
            chapter->AddSectionToList(page);
        }
    }

    // Takes ownership into `records_` (so T must convert to pennaro::Resource) and hands back the
    // raw pointer for the model's lists; the records live as long as the model.
    template <typename T> T *Keep(T *record)
    {
        records_.emplace_back(record);
        return record;
    }

    std::vector<std::unique_ptr<pennaro::Resource>> records_;
};

void Search(benchmark::State &state, NoteSearcher &searcher)
{
    // The caller owns the returned nodes, hence qDeleteAll; any hit means the query no longer
    // walks the whole model, so the benchmark is marked failed.
    const QList<SearchNode *> hits = searcher.Search(LargeModel::Get().manager, kQuery);
    if (!hits.isEmpty())
        state.SkipWithError("the query was meant to find nothing");
    qDeleteAll(hits);
}

void BM_ReferenceSearchLiteralOnly(benchmark::State &state)
{
    LargeModel::Get();
    // With no pinyin table only literal matching is done.
    NoteSearcher searcher(nullptr);
    for (auto _ : state)
        Search(state, searcher);
}
BENCHMARK(BM_ReferenceSearchLiteralOnly)->Unit(benchmark::kMillisecond);

void BM_SearchPinyinCold(benchmark::State &state)
{
    const PinyinTable &table = LargeModel::Get().table;
    for (auto _ : state) {
        // A new searcher every iteration, so no pinyin from an earlier search is kept.
        NoteSearcher searcher(&table);
        Search(state, searcher);
    }
}
BENCHMARK(BM_SearchPinyinCold)->Unit(benchmark::kMillisecond);

void BM_SearchPinyinWarm(benchmark::State &state)
{
    NoteSearcher searcher(&LargeModel::Get().table);
    // One untimed search first, so every timed search finds the pages' pinyin already kept.
    Search(state, searcher);
    for (auto _ : state)
        Search(state, searcher);
}
BENCHMARK(BM_SearchPinyinWarm)->Unit(benchmark::kMillisecond);

} // namespace
