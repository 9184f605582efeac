// The library `note` on a notebook model and database made by the test: the
// getters read on the UI thread (also when the script runs on another
// thread), the posted calls reach the page controller's functions through
// the script host.
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "logcapture.h"
#include "logfile.h"
#include "modeltestdb.h"
#include "plainstate.h"
#include "qmlobject.h"
#include "scripthost.h"
#include "scripttestlib.h"
#include "storetestsession.h"
#include "uicall.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <tuple>

namespace silk::test {
namespace {

using pennaro::Chapter;
using pennaro::Course;
using pennaro::Section;

class NoteLibrary : public ::testing::Test
{
protected:
    // Installs the model and the host before each test. The callbacks capture this, so TearDown
    // must clear the host.
    void SetUp() override
    {
        pennaro::test::StoreTestSession::Get().model = &model_;
        ScriptHost host;
        // 300 is the page "p1" that Fill creates.
        host.currentSectionId = [] { return qint64(300); };
        // Records each request rather than opening a page.
        host.openSection = [this](int course, int chapter, int page) {
            opened_.emplace_back(course, chapter, page);
        };
        // As the page controller renames and the facade adds: in the model,
        // stored.
        host.setSectionName = [this](qint64 id, const QString &name) {
            // An unknown id is ignored.
            if (Section *page = model_.FindSection(id)) {
                page->SetName(name);
                page->Save(true);
            }
        };
        // New pages always go to section 200. The returned QObject carries only section_id, and
        // the caller must delete it, as the creation test does.
        host.addSection = [this](const QString &name, const QString &content) -> QObject * {
            Chapter *chapter = model_.FindChapter(200);
            Section *page = chapter ? chapter->AddSection(name) : nullptr;
            if (!page)
                return nullptr;
            page->SetContent(content);
            page->Save(true);
            auto *object = new QObject;
            object->setProperty("section_id", page->GetId());
            return object;
        };
        SetScriptHost(std::move(host));
    }
    void TearDown() override
    {
        // Clears the host and finder while the model members still exist.
        SetScriptHost({});
        SetQmlObjectFinder({});
        pennaro::test::StoreTestSession::Get().model = nullptr;
    }

    // Notebook 100 "Alpha" with section 200 "One" and pages 300 "p1" and
    // 301 "p2"; notebook 101 "Beta"; the hidden notebook -1.
    void Fill()
    {
        Course *alpha = model_.AddCourse("Alpha");
        ASSERT_NE(model_.AddCourse("Beta"), nullptr);
        ASSERT_NE(model_.AddCourse("hidden", -1), nullptr);
        Chapter *one = alpha->AddChapter("One");
        ASSERT_NE(one, nullptr);
        Section *first = one->AddSection("p1");
        ASSERT_NE(first, nullptr);
        first->SetContent("# 一\ntext");
        ASSERT_NE(one->AddSection("p2"), nullptr);
    }

    // Posted calls run only when the UI thread processes events.
    static void RunUi() { QCoreApplication::processEvents(); }

    pennaro::test::ModelTestDb db_;
    pennaro::CourseManager model_;
    // Declared after model_, so it is destroyed before the model.
    PlainScriptState state_;
    std::vector<std::tuple<int, int, int>> opened_;
};

TEST_F(NoteLibrary, CoursesSkipTheHiddenNotebookAndAreEmptyForAnEmptyModel)
{
    // An empty model gives an empty table, not nil.
    EXPECT_EQ(state_.eval("local c = note.getCourses() return type(c) .. #c"), "table0");
    Fill();
    // The hidden notebook -1 is absent. math.tointeger prints 100 rather than 100.0.
    EXPECT_EQ(state_.eval("local out = {} for i, c in ipairs(note.getCourses()) do"
                          " out[i] = math.tointeger(c.id) .. c.name end return table.concat(out, ',')"),
        "100Alpha,101Beta");
    EXPECT_EQ(state_.eval("return note.getCourse(101).name"), "Beta");
    // An unknown notebook gives no value at all.
    EXPECT_EQ(state_.eval("return select('#', note.getCourse(7))"), "0");
}

TEST_F(NoteLibrary, SectionRecordsCarryTheNotebookIdAskedFor)
{
    Fill();
    ASSERT_NE(model_.FindCourse(100)->AddChapter("Two"), nullptr);
    EXPECT_EQ(state_.eval("local out = {} for i, s in ipairs(note.getChapters(100)) do"
                          " out[i] = s.id .. ':' .. s.course_id .. ':' .. s.name end"
                          " return table.concat(out, ',')"),
        "201:100:Two,200:100:One");
    EXPECT_EQ(state_.eval("local s = note.getChapter(100, 200) return s.id .. s.name"), "200One");
    // An unknown notebook or section gives zero values each, so the concatenation reads "00".
    EXPECT_EQ(state_.eval("return select('#', note.getChapters(5)) .. select('#', note.getChapter(100, 9))"),
        "00");
}

TEST_F(NoteLibrary, PageLookups)
{
    Fill();
    // With section 999 absent, the lookup by id reports course 0. Content is empty because p2
    // never had any set.
    model_.FindSection(301)->SetChapterId(999); // its section is not in the model
    struct Case
    {
        const char *call;
        const char *expected;
    } cases[] = {
        { "note.getSection(300)", "300 200 100 p1 # 一\ntext" },
        { "note.getSection(100, 200, 300)", "300 200 100 p1 # 一\ntext" },
        { "note.getSection(301)", "301 999 0 p2 " },
        { "note.getSection(1, 2)", "none" },
        { "note.getSection(100, 200)", "none" },
        { "note.getSection(7, 200, 300)", "none" },
        { "note.getSection(100, 7, 300)", "none" },
        { "note.getSection(100, 200, 3.5)", "none" },
        { "note.getSection('300')", "none" },
    };
    // Only an id alone, or a full matching notebook/section/page path, finds a page. Two
    // arguments, a wrong level, a fractional id and a string id all give nothing.
    for (const Case &c : cases) {
        const QByteArray chunk = QByteArray("local p = ") + c.call
            + " if not p then return 'none' end"
              " return table.concat({ p.id, p.chapter_id, p.course_id, p.name, p.content }, ' ')";
        EXPECT_EQ(state_.eval(chunk.constData()), c.expected) << c.call;
    }
    // 301 is listed with section 200 and notebook 100, the ids asked for, although its stored
    // section is 999.
    EXPECT_EQ(state_.eval("local out = {} for i, p in ipairs(note.getSections(100, 200)) do"
                          " out[i] = p.id .. ':' .. p.chapter_id .. ':' .. p.course_id end"
                          " return table.concat(out, ',')"),
        "301:200:100,300:200:100");
}

TEST_F(NoteLibrary, PostedCallsReachThePageControllerAndTheModel)
{
    db_.next_ids["section_free_id_list"] = 12;
    Fill();
    // The two-argument openSection is dropped. The rename's 12.9 ends up on section 12, as the
    // checks below show.
    ASSERT_EQ(state_.run("note.openSection(1, 2)\n"
                         "note.openSection(100, 200, 13)\n"
                         "note.setSectionName(12.9, '改名')"),
        "");
    EXPECT_TRUE(opened_.empty()); // nothing happens before the UI thread runs
    RunUi();
    // Only the complete three-argument call arrives.
    EXPECT_EQ(opened_, (std::vector<std::tuple<int, int, int>> { { 100, 200, 13 } }));
    EXPECT_TRUE(pennaro::test::LogFileBytes().contains("note_openSection 100 200 13"));
    EXPECT_EQ(model_.FindSection(12)->GetName(), "改名");
    // The rename was saved to the database as well as the model.
    EXPECT_EQ(db_.Scalar("select name from section where id=12").toString(), "改名");
}

TEST_F(NoteLibrary, CreatedPageReachesTheModelTheDatabaseAndThePageList)
{
    Fill();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Its addSection only stores its argument in `added`, so the test can see what the library
    // passed on.
    component.setData("import QtQml 2.15\n"
                      "QtObject { objectName: 'section_list'; property var added: null\n"
                      "  function addSection(page) { added = page } }",
        QUrl());
    std::unique_ptr<QObject> list(component.create());
    ASSERT_TRUE(list) << component.errorString().toStdString();
    // The finder hands out the object only for the name "section_list".
    SetQmlObjectFinder({ [&list](const QString &name) {
                            return name == "section_list" ? list.get() : nullptr;
                        },
        {} });
    ASSERT_EQ(state_.run("note.createSection('新页', '内容 body')"), "");
    // Creation goes through the UI thread, so the test waits for events instead of checking at
    // once.
    ASSERT_TRUE(WaitUntil([&list] { return !list->property("added").isNull(); }));
    const auto *page = list->property("added").value<QObject *>();
    ASSERT_NE(page, nullptr);
    const qint64 id = page->property("section_id").toLongLong();
    ASSERT_NE(model_.FindSection(id), nullptr);
    EXPECT_EQ(model_.FindSection(id)->GetContent(), "内容 body");
    EXPECT_EQ(db_.Scalar(QString("select name from section where id=%1").arg(id)).toString(), "新页");
    // The object made by host.addSection belongs to the test.
    delete page;
}

TEST_F(NoteLibrary, NameByContent)
{
    // Rows show that only Chinese characters count, other letters and the fullwidth comma are
    // dropped, and the first line with any Chinese is used. The name stops at 11 characters: 一 to
    // 十 is 10, plus 甲. The extra parentheses in tostring((...)) keep one value, so "no result"
    // prints as nil.
    struct Case
    {
        const char *content;
        const char *name;
    } cases[] = {
        { "Latin letters only 123", "nil" },
        { "一二三四五六七八九十甲乙", "一二三四五六七八九十甲" },
        { "中\n文", "中" },
        { "abc\n中文", "中文" },
        { "a中b，文c", "中文" },
        { "", "nil" },
    };
    for (const Case &c : cases) {
        lua_pushstring(state_.L, c.content);
        lua_setglobal(state_.L, "content");
        EXPECT_EQ(state_.eval("return tostring((note.getNameByContent(content)))"), c.name) << c.content;
    }
    // Content without Chinese returns no value rather than nil.
    EXPECT_EQ(state_.eval("return select('#', note.getNameByContent('abc'))"), "0");
}

TEST_F(NoteLibrary, PageContentNeverReachesTheLog)
{
    pennaro::test::LogCapture log;
    const char content[] = "秘密的页面内容 private-page-text";
    lua_pushstring(state_.L, content);
    lua_setglobal(state_.L, "content");
    EXPECT_EQ(state_.eval("return note.getNameByContent(content)"), "秘密的页面内容");
    RunUi();
    // Only the content's length is logged. The private marker appears neither in the captured
    // lines nor in the file.
    EXPECT_TRUE(log.contains("note_getNameByContent content length:"));
    EXPECT_FALSE(log.lines().join('\n').contains("private-page-text"));
    EXPECT_FALSE(pennaro::test::LogFileBytes().contains("private-page-text"));
}

TEST_F(NoteLibrary, CurrentSectionIdIsAWaitingCall)
{
    CompletionPump pump(state_);
    // The id arrives through the pump as an integer: "integer300".
    EXPECT_EQ(pump.RunWaiting("local id = note.currentSectionId() return math.type(id) .. id"), "integer300");
}

// The getters from another thread, as the extension thread calls them,
// while the UI thread changes the lists they read (run it under
// ThreadSanitizer to see a race).
TEST_F(NoteLibrary, GettersOnAnotherThreadReadWhileTheUiThreadEdits)
{
    Fill();
    Chapter *chapter = model_.FindChapter(200);
    // The vector owns the extra pages. The chapter only receives pointers and drops them again at
    // the end.
    std::vector<std::unique_ptr<Section>> extra;
    for (int i = 0; i < 4; ++i)
        extra.push_back(std::make_unique<Section>(400 + i, 200, QString("x%1").arg(i), "页"));
    std::atomic<bool> finished { false };
    QString result;
    // Each of the 300 rounds sees at least p1 and p2, so n reaches 600 (300 × 2). The hidden
    // notebook keeps the course count at 2.
    std::thread script([this, &finished, &result] {
        result = state_.eval("local n = 0\n"
                             "for i = 1, 300 do\n"
                             "  for _, p in ipairs(note.getSections(100, 200)) do\n"
                             "    assert(p.chapter_id == 200 and #p.name > 0)\n"
                             "    n = n + 1\n"
                             "  end\n"
                             "  assert(#note.getCourses() == 2)\n"
                             "end\n"
                             "return n >= 600");
        finished = true;
    });
    // Each round toggles one extra page in or out, changes its sort id and name, then answers the
    // script thread's pending reads.
    for (int round = 0; !finished; ++round) {
        Section *page = extra[round % extra.size()].get();
        if (chapter->FindSection(page->GetId()))
            chapter->RemoveSectionFromList(page->GetId());
        else
            chapter->AddSectionToList(page);
        page->SetSortId(round);
        page->SetName(QString("x%1").arg(round));
        QCoreApplication::processEvents();
    }
    script.join();
    EXPECT_EQ(result, "true");
    // Removes the extras so the chapter keeps no pointer into the vector destroyed at scope end.
    for (const std::unique_ptr<Section> &page : extra)
        chapter->RemoveSectionFromList(page->GetId());
}

TEST_F(NoteLibrary, AGetterGivesNothingWhenTheUiThreadDoesNotAnswer)
{
    Fill();
    pennaro::test::LogCapture log;
    QString result;
    // The main thread is blocked in join and answers nothing. The read times out, and the getter
    // returns no values.
    std::thread script([this, &result] {
        result = state_.eval("return select('#', note.getCourses())");
    });
    script.join(); // the UI thread runs no events meanwhile
    EXPECT_EQ(result, "0");
    EXPECT_TRUE(log.contains("the UI thread did not answer a read in time"));
    // Lets the late read run. Its answer is discarded.
    RunUi(); // the late read runs; its answer goes nowhere
}

} // namespace
} // namespace silk::test
