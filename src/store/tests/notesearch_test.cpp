// Searching the notebook model by name and text, literally and by pinyin,
// with a small pinyin table of our own.
#include <QCoreApplication>
#include <QEvent>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include "modeltestdb.h"
#include "searchtestmodel.h"
#include "storetestsession.h"

namespace pennaro {
namespace {

using test::Hits;

// 参 has two readings, can first and shen second; the case table expects only the first to be used.
const QByteArray kFixtureTable = "北 bei\n京 jing\n参 can\n参 shen\n加 jia\n"
                                 "上 shang\n海 hai\n中 zhong\n文 wen\n";

// One model for the table of cases below.
class SearchTest : public ::testing::Test
{
protected:
    // Notebook -1 holds abc, 北京 and hello world, so any case that lists no hit from it shows it
    // was skipped.
    SearchTest()
    {
        Course *abc = model.AddCourse(1, "abc");
        Chapter *mixed = model.AddChapter(abc, 10, "Mixed Case Notes");
        model.AddPage(mixed, 100, "Hello World", "Plain latin text only.", 2);
        model.AddPage(mixed, 101, "中文笔记", "我们在北京开会", 1);
        Course *beijing = model.AddCourse(2, "北京");
        Chapter *canjia = model.AddChapter(beijing, 20, "参加");
        model.AddPage(canjia, 200, "上海", "Travel notes");
        Course *hidden = model.AddCourse(-1, "abc hidden 北京");
        Chapter *settings = model.AddChapter(hidden, 90, "abc 北京 Notes");
        model.AddPage(settings, 900, "abc 北京", "abc 北京 hello world");
    }

    // A new searcher per query, so no state of a searcher carries over from one case to the next.
    QStringList Search(const QString &query, const PinyinTable *table)
    {
        NoteSearcher searcher(table);
        return Hits(searcher.Search(model.manager, query)).Summary();
    }

    test::SearchTestModel model;
    std::unique_ptr<PinyinTable> table = test::TableFromText(kFixtureTable);
};

struct QueryCase
{
    const char *query;
    bool with_table;
    QStringList expected;
};

TEST_F(SearchTest, FindsByNameTextAndPinyin)
{
    // In the summaries, 1 is a notebook, 2 a section, 3 a page found by name and 4 a page found by
    // text; "BEI jing" hits notebook 北京 by name and page 中文笔记 through its text 我们在北京开会.
    const QueryCase cases[] = {
        // Literal, ignoring case; the hidden notebook is never walked.
        { "ABC", true, { "1:abc" } },
        { "abc", false, { "1:abc" } },
        { "case NOTES", true, { "2:Mixed Case Notes" } },
        { "hello world", true, { "3:Hello World" } },
        { "上海", true, { "3:上海" } },
        { "xyz", true, {} },
        // Pinyin of names and texts, only once a table is there.
        { "BEI jing", true, { "1:北京", "4:中文笔记" } },
        { "BEI jing", false, {} },
        { "canjia", true, { "2:参加" } },
        { "canjia", false, {} },
        { "shanghai", true, { "3:上海" } },
        // The first reading of a character wins: 参 is "can", never "shen".
        { "shen", true, {} },
        // Latin letters have no pinyin, so words cannot match across them.
        { "helloworld", true, {} },
        // Every word must match one way: literally or all by pinyin.
        { "zhong 笔记", true, {} },
        { "zhongwen", true, { "3:中文笔记" } },
        // No words, no hits.
        { "", true, {} },
        { "  \t \n ", true, {} },
    };
    for (const QueryCase &c : cases) {
        EXPECT_EQ(Search(c.query, c.with_table ? table.get() : nullptr), c.expected)
            << c.query << (c.with_table ? " with table" : " without table");
    }
}

TEST_F(SearchTest, QueryWordsAreNotPatterns)
{
    Course *course = model.AddCourse(3, "a.c (x) [y] *");
    model.AddChapter(course, 30, "a+c");
    // ".", "(", "[" and "*" each match only themselves, so ".*" finds nothing.
    EXPECT_EQ(Search("a.c", table.get()), QStringList { "1:a.c (x) [y] *" });
    EXPECT_EQ(Search("(x) *", table.get()), QStringList { "1:a.c (x) [y] *" });
    EXPECT_EQ(Search("a+c", table.get()), QStringList { "2:a+c" });
    EXPECT_EQ(Search(".*", table.get()), QStringList());
}

TEST_F(SearchTest, HitsCarryTheirIds)
{
    NoteSearcher searcher(table.get());
    // All words have to match in one node; no node has all three, so there are no hits.
    Hits hits(searcher.Search(model.manager, "beijing canjia shanghai"));
    ASSERT_TRUE(hits.nodes.empty());

    Hits course(searcher.Search(model.manager, "beijing"));
    // Notebook 2 matches by name and page 101 by its text, and the notebook comes first.
    ASSERT_EQ(course.nodes.size(), 2u);
    const SearchNode &notebook = *course.nodes[0];
    EXPECT_EQ(notebook.course_id, 2);
    EXPECT_EQ(notebook.chapter_id, 0);
    EXPECT_EQ(notebook.section_id, 0);
    EXPECT_EQ(notebook.content, QString());
    const SearchNode &page = *course.nodes[1];
    EXPECT_EQ(page.type, SearchNode::kPageByText);
    EXPECT_EQ(page.course_id, 1);
    EXPECT_EQ(page.chapter_id, 10);
    EXPECT_EQ(page.section_id, 101);

    Hits chapter(searcher.Search(model.manager, "canjia"));
    ASSERT_EQ(chapter.nodes.size(), 1u);
    EXPECT_EQ(chapter.nodes[0]->course_id, 2);
    EXPECT_EQ(chapter.nodes[0]->chapter_id, 20);
    EXPECT_EQ(chapter.nodes[0]->section_id, 0);
}

// A type of 0 means no hit is expected.
struct SnippetCase
{
    const char *label;
    QString name;
    QString text;
    QString query;
    int type; // 0: not found
    QString snippet;
};

TEST(SearchSnippet, ShowsTheTextAroundTheMatch)
{
    const QString dots30(30, '.');
    const QString smile = QString::fromUtf8("😀");
    // For a text match, the snippet runs from up to 10 characters before the match to 10 after its
    // start: 30 dots plus hello gives characters 20 to 39. A page found by name shows the first 20
    // characters of its text. A cut inside a surrogate pair moves inward: 31 − 10 = 21 is the
    // smiley's second half, so the snippet starts at 22 with 9 dots.
    const SnippetCase cases[] = {
        { "match at 30", "page", dots30 + "hello" + dots30, "hello", SearchNode::kPageByText,
            QString(10, '.') + "hello" + QString(5, '.') },
        { "match at 4", "page", "abcdhello and more text here", "hello", SearchNode::kPageByText,
            "abcdhello and " },
        { "match at 0", "page", "hello and more text here, long", "hello", SearchNode::kPageByText,
            "hello and " },
        { "pinyin match", "page", "今天我们在北京开会了很久很久很久", "beijing",
            SearchNode::kPageByText, "今天我们在北京开会" },
        { "short text", "page", "hello", "hello", SearchNode::kPageByText, "hello" },
        { "by name", "hello", "The text of the page, longer than twenty", "hello",
            SearchNode::kPageByName, "The text of the page" },
        { "by name, empty text", "hello", "", "hello", SearchNode::kPageByName, "" },
        { "start inside a pair", "page", QString(20, '.') + smile + QString(9, '.') + "hello!!!!!!",
            "hello", SearchNode::kPageByText, QString(9, '.') + "hello!!!!!" },
        { "end inside a pair", "hello", QString(19, 'a') + smile + "tail", "hello",
            SearchNode::kPageByName, QString(19, 'a') },
        { "pinyin after U+0000", "page", QString("上海") + QChar(0) + "北京", "beijing", 0, "" },
        { "pair kept whole", "page", "ab" + smile + "hello", "hello", SearchNode::kPageByText,
            "ab" + smile + "hello" },
    };
    const auto table = test::TableFromText(kFixtureTable);
    for (const SnippetCase &c : cases) {
        // A new model per case, so each search sees only the one page.
        test::SearchTestModel model;
        Chapter *chapter = model.AddChapter(model.AddCourse(1, "notebook"), 10, "section");
        model.AddPage(chapter, 100, c.name, c.text);
        NoteSearcher searcher(table.get());
        Hits hits(searcher.Search(model.manager, c.query));
        if (c.type == 0) {
            EXPECT_TRUE(hits.nodes.empty()) << c.label;
            continue;
        }
        ASSERT_EQ(hits.nodes.size(), 1u) << c.label;
        EXPECT_EQ(hits.nodes[0]->type, c.type) << c.label;
        EXPECT_EQ(hits.nodes[0]->content, c.snippet) << c.label;
    }
}

TEST(SearchHits, PageMatchingByNameAndTextIsListedOnceByName)
{
    test::SearchTestModel model;
    Chapter *chapter = model.AddChapter(model.AddCourse(1, "notebook"), 10, "section");
    model.AddPage(chapter, 100, "meeting notes", "notes of the meeting");
    NoteSearcher searcher(nullptr);
    Hits hits(searcher.Search(model.manager, "meeting"));
    // A page found both ways counts once, as type 3.
    EXPECT_EQ(hits.Summary(), QStringList { "3:meeting notes" });
}

TEST(SearchHits, StopsAtOneHundredHitsInWalkOrder)
{
    test::SearchTestModel model;
    Chapter *chapter = model.AddChapter(model.AddCourse(1, "notebook"), 10, "section");
    // The pages get sort ids 0 to 149; walked highest first, the kept hits run from 1149 downward
    // and the rest are never reached.
    for (int i = 0; i < 150; ++i)
        model.AddPage(chapter, 1000 + i, QString("todo %1").arg(i), "text", i);
    NoteSearcher searcher(nullptr);
    Hits hits(searcher.Search(model.manager, "todo"));
    ASSERT_EQ(hits.nodes.size(), size_t(NoteSearcher::kMaxHits));
    // Pages are walked by sort_id, highest first.
    for (int i = 0; i < NoteSearcher::kMaxHits; ++i)
        EXPECT_EQ(hits.nodes[i]->section_id, 1000 + 149 - i);
}

TEST(SearchHits, SortedByTypeKeepingWalkOrderWithinAType)
{
    test::SearchTestModel model;
    Chapter *first = model.AddChapter(model.AddCourse(1, "first"), 10, "plain");
    // The walk finds page 100 by name, then page 101 by its text, then notebook 2 and its section;
    // the result is regrouped by type and keeps walk order within a type.
    model.AddPage(first, 100, "match page", "text");
    model.AddPage(first, 101, "other", "a match in the text", -1);
    Course *second = model.AddCourse(2, "match book");
    model.AddChapter(second, 20, "match section");
    NoteSearcher searcher(nullptr);
    Hits hits(searcher.Search(model.manager, "match"));
    EXPECT_EQ(hits.Summary(),
        (QStringList { "1:match book", "2:match section", "3:match page", "4:other" }));
}

TEST(SearchHits, SortedByTypeAlsoWhenTheLimitIsReached)
{
    test::SearchTestModel model;
    Chapter *chapter = model.AddChapter(model.AddCourse(1, "first"), 10, "plain");
    // kMaxHits − 1 text hits are walked first, notebook 2 fills the last slot and notebook 3 is
    // dropped; sorting comes after the cut, so "match book" heads the list while "match too late"
    // is missing despite its type.
    for (int i = 0; i < NoteSearcher::kMaxHits - 1; ++i)
        model.AddPage(chapter, 1000 + i, "page", "a match in the text", -i);
    model.AddCourse(2, "match book");
    model.AddCourse(3, "match too late");
    NoteSearcher searcher(nullptr);
    Hits hits(searcher.Search(model.manager, "match"));
    ASSERT_EQ(hits.nodes.size(), size_t(NoteSearcher::kMaxHits));
    EXPECT_EQ(hits.Summary().first(), "1:match book");
    EXPECT_EQ(hits.nodes[1]->section_id, 1000);
    EXPECT_EQ(hits.nodes.back()->section_id, 1000 + NoteSearcher::kMaxHits - 2);
}

TEST(SearchPinyinCache, FollowsEditsOfThePage)
{
    test::SearchTestModel model;
    Chapter *chapter = model.AddChapter(model.AddCourse(1, "notebook"), 10, "section");
    Section *page = model.AddPage(chapter, 100, "page", "北京");
    const auto table = test::TableFromText(kFixtureTable);
    NoteSearcher searcher(table.get());
    EXPECT_EQ(Hits(searcher.Search(model.manager, "beijing")).Summary(), QStringList { "4:page" });

    // A saved edit moves modify_time.
    page->SetContent("上海");
    // modify_time is moved by hand here.
    page->SetModifyTime(2000);
    EXPECT_TRUE(Hits(searcher.Search(model.manager, "beijing")).nodes.empty());
    EXPECT_EQ(Hits(searcher.Search(model.manager, "shanghai")).Summary(), QStringList { "4:page" });

    // An edit not saved yet keeps modify_time but must be searched too.
    page->SetContent("中文");
    EXPECT_TRUE(Hits(searcher.Search(model.manager, "shanghai")).nodes.empty());
    EXPECT_EQ(Hits(searcher.Search(model.manager, "zhongwen")).Summary(), QStringList { "4:page" });
}

TEST(SearchModel, DeletedRecordsAreNotFound)
{
    // Runs on the real database; the same hits are expected from the live manager and from a
    // second manager loaded from the file.
    test::ModelTestDb db;
    CourseManager manager;
    Course *kept = manager.AddCourse("kept target");
    Chapter *kept_chapter = kept->AddChapter("kept section");
    Section *kept_page = kept_chapter->AddSection("kept page");
    kept_page->SetContent("target text");
    // Only this page gets a text holding "target", so it is found by text (4); the other pages
    // contain the word only in their names.
    ASSERT_TRUE(kept_page->Save(true));
    kept_chapter->AddSection("deleted page target");
    kept->AddChapter("deleted section target")->AddSection("page under a deleted section target");
    Course *gone = manager.AddCourse("deleted notebook target");
    gone->AddChapter("section of a deleted notebook target");

    kept_chapter->DeleteSection(kept_chapter->FindSectionByName("deleted page target")->GetId());
    kept->DeleteChapter(kept->FindChapterByName("deleted section target")->GetId());
    manager.DeleteCourse(gone->GetId());

    const QStringList expected { "1:kept target", "4:kept page" };
    NoteSearcher searcher(nullptr);
    EXPECT_EQ(Hits(searcher.Search(manager, "target")).Summary(), expected);
    CourseManager loaded;
    loaded.Load();
    EXPECT_EQ(Hits(searcher.Search(loaded, "target")).Summary(), expected);
}

TEST(SearchNotesOfTheUser, SearchesTheSignedInUsersModel)
{
    test::SearchTestModel model;
    model.AddCourse(1, "my notebook");
    test::StoreTestSession &session = test::StoreTestSession::Get();
    // With no model set on the session, the search returns nothing.
    EXPECT_TRUE(SearchNotes("notebook").isEmpty()) << "no user signed in";
    session.model = &model.manager;
    EXPECT_EQ(Hits(SearchNotes("NOTEBOOK")).Summary(), QStringList { "1:my notebook" });
    EXPECT_TRUE(SearchNotes(" ").isEmpty());
    // The session is shared, and model is about to be destroyed.
    session.model = nullptr;
}

TEST(SearchNodeForQml, ListIsReadableAndFreedByTheGarbageCollector)
{
    // The QPointer turns null once the node is deleted by anyone.
    QPointer<SearchNode> node = new SearchNode(SearchNode::kPageByText, "title", "text", 1, 2, 3);
    {
        QQmlEngine engine;
        {
            QJSValue summary = engine.evaluate("(function (hits) { return hits.length + ' '"
                                               " + hits[0].type + ' ' + hits[0].title + ' '"
                                               " + hits[0].content + ' ' + hits[0].course_id"
                                               " + ' ' + hits[0].chapter_id + ' '"
                                               " + hits[0].section_id; })");
            QJSValue result = summary.call({ engine.toScriptValue(ToQmlList({ node.data() })) });
            // Type 4 is kPageByText.
            EXPECT_EQ(result.toString(), "1 4 title text 1 2 3");
        }
        engine.collectGarbage();
        // Runs the deferred deletes, so a node the collection has scheduled for deletion is gone
        // before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(node.isNull()) << "the engine owns the node";
    }
    // If the collector did not free the node, this keeps it from leaking; deleting a null pointer
    // does nothing.
    delete node.data();
}

} // namespace
} // namespace pennaro
