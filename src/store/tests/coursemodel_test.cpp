// The notebook model: in-memory operations and what they store and send, on a
// real database made from the embedded schema.
#include <ctime>

#include <QDateTime>

#include <gtest/gtest.h>

#include "core/processhooks.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "logcapture.h"
#include "modeltestdb.h"
#include "storetestutil.h"

namespace pennaro {
namespace {

class CourseModelTest : public ::testing::Test
{
protected:
    // Declared before the manager, so the database exists when the manager is built and is torn
    // down after it.
    test::ModelTestDb db;
    CourseManager manager;
};

TEST_F(CourseModelTest, HostileNamesRoundTripExactly)
{
    // Quotes, QString::arg placeholders, SQL-breaking text and Chinese, each used as the name at
    // all three levels and in the page content.
    const QStringList names { "it's", "100%1", "100%10", "'); drop table course; --",
        "'); drop table section; --", "中文笔记 第一", "%1'%2''" };
    std::vector<qint64> page_ids;
    for (const QString &name : names) {
        Course *course = manager.AddCourse(name);
        ASSERT_NE(course, nullptr);
        Chapter *chapter = course->AddChapter(name);
        ASSERT_NE(chapter, nullptr);
        Section *page = chapter->AddSection(name);
        ASSERT_NE(page, nullptr);
        page->SetContent(name + "\n" + name);
        ASSERT_TRUE(page->Save(true));
        page_ids.push_back(page->GetId());
    }

    // A second model loads everything back from the database, so only stored values can match.
    CourseManager loaded;
    loaded.Load();
    ASSERT_EQ(loaded.GetCourses().size(), size_t(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        Section *page = loaded.FindSection(page_ids[i]);
        ASSERT_NE(page, nullptr) << names[i].toStdString();
        EXPECT_EQ(page->GetName(), names[i]);
        EXPECT_EQ(page->GetContent(), names[i] + "\n" + names[i]);
        Chapter *chapter = loaded.FindChapter(page->GetChapterId());
        ASSERT_NE(chapter, nullptr);
        EXPECT_EQ(chapter->GetName(), names[i]);
        EXPECT_EQ(loaded.FindCourse(int(chapter->GetCourseId()))->GetName(), names[i]);
    }
    // The tables still exist, and each holds exactly seven rows, one per name.
    for (const char *table : { "course", "chapter", "section" }) {
        EXPECT_EQ(db.Scalar(QString("select count(*) from sqlite_master where type='table' "
                                    "and name='%1'")
                                .arg(table))
                      .toLongLong(),
            1)
            << table;
        EXPECT_EQ(
            db.Scalar(QString("select count(*) from %1").arg(table)).toLongLong(), names.size());
    }
}

TEST_F(CourseModelTest, AddStoresSendsAndListsTheRecord)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    Course *course = manager.AddCourse("Notes");
    ASSERT_NE(course, nullptr);
    // Ids come from the test database's pools: 100 for the course, 200 for the chapter and 300 for
    // the page, as the checks below show.
    EXPECT_EQ(course->GetId(), 100);
    // The create time is in milliseconds since the epoch and is compared with the clock read
    // before the add.
    EXPECT_GE(course->GetCreateTime(), before);
    EXPECT_EQ(manager.GetFirstCourse(), course);
    EXPECT_EQ(db.Scalar("select name from course where id=100").toString(), "Notes");
    // db.SentFor lists the updates sent for one record; one add sends exactly one.
    ASSERT_EQ(db.SentFor("course", 100).size(), 1u);
    EXPECT_EQ(db.SentFor("course", 100)[0].name.toStdString(), "Notes");

    Chapter *chapter = course->AddChapter("Work");
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->GetCourseId(), 100);
    EXPECT_EQ(manager.FindChapterInCourse(100, chapter->GetId()), chapter);
    Section *page = chapter->AddSection("Monday");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetChapterId(), chapter->GetId());
    EXPECT_EQ(manager.FindSectionInChapter(chapter->GetId(), page->GetId()), page);
    EXPECT_EQ(db.Scalar("select chapter_id from section where id=300").toLongLong(), 200);
    EXPECT_EQ(db.SentFor("section", 300).size(), 1u);
}

TEST_F(CourseModelTest, EmptyPoolOrNameMakesNothing)
{
    Course *course = manager.AddCourse("Keep");
    Chapter *chapter = course->AddChapter("Keep");
    db.sent.clear();
    // Every id pool answers 0, which makes each add return null.
    db.next_ids = { { "course_free_id_list", 0 }, { "chapter_free_id_list", 0 },
        { "section_free_id_list", 0 } };
    EXPECT_EQ(manager.AddCourse("None"), nullptr);
    EXPECT_EQ(course->AddChapter("None"), nullptr);
    EXPECT_EQ(chapter->AddSection("None"), nullptr);
    // With an id available again, an empty name still makes nothing.
    db.next_ids["section_free_id_list"] = 5;
    EXPECT_EQ(chapter->AddSection(""), nullptr);
    // Failed adds neither send nor store anything, and the lists keep their one course and one
    // chapter.
    EXPECT_TRUE(db.sent.empty());
    EXPECT_EQ(db.Scalar("select count(*) from section").toLongLong(), 0);
    EXPECT_EQ(manager.GetCourses().size(), 1u);
    EXPECT_EQ(course->GetChapters(false).size(), 1u);
}

struct SortIdCase
{
    const char *what;
    std::vector<int> existing;
    int expected;
};

TEST_F(CourseModelTest, NewRecordsSortBeforeTheListedOnes)
{
    // A new record's sort id is one above the largest listed and at least 1: none gives 1, {-57,
    // -3} gives 1, {-5, 3, 7, 0} gives 7 + 1 = 8.
    const SortIdCase cases[] = {
        { "empty", {}, 1 },
        { "all negative", { -57, -3 }, 1 },
        { "mixed", { -5, 3, 7, 0 }, 8 },
    };
    Course *course = manager.AddCourse("Sorted");
    for (const SortIdCase &c : cases) {
        auto *holder = new Course(1000, "holder");
        auto *chapter = new Chapter(2000, 1000, "holder");
        for (int sort_id : c.existing) {
            // Ids are drawn from the same pools the model uses, and each pool is advanced, so the
            // new records get ids of their own.
            auto *listed = new Chapter(int(db.next_ids["chapter_free_id_list"]++), 1000, "x");
            listed->SetSortId(sort_id);
            holder->AddChapterToList(listed);
            auto *page = new Section(db.next_ids["section_free_id_list"]++, 2000, "x", "");
            page->SetSortId(sort_id);
            chapter->AddSectionToList(page);
        }
        EXPECT_EQ(holder->AddChapter("new")->GetSortId(), c.expected) << c.what;
        EXPECT_EQ(chapter->AddSection("new")->GetSortId(), c.expected) << c.what;
    }
    EXPECT_EQ(course->AddChapter("first")->GetSortId(), 1);
    Chapter *second = course->AddChapter("second");
    EXPECT_EQ(second->GetSortId(), 2);
    // GetChapters(false) lists the highest sort id first, so the newest chapter leads.
    EXPECT_EQ(course->GetChapters(false).front(), second) << "the newest is listed first";
}

TEST_F(CourseModelTest, DeleteUnlistsStoresAndSendsStatusOne)
{
    Course *course = manager.AddCourse("c");
    Chapter *chapter = course->AddChapter("ch");
    Section *page = chapter->AddSection("p");
    Section *other = chapter->AddSection("q");
    page->SetContent("kept text");
    page->Save(false);
    db.sent.clear();

    // A delete unlists the page but keeps its object; status 1 is stored and sent along with the
    // unchanged content.
    chapter->DeleteSection(page->GetId());
    EXPECT_EQ(chapter->GetSections(false), std::vector<Section *> { other });
    EXPECT_EQ(manager.FindSection(page->GetId()), nullptr);
    EXPECT_EQ(page->GetStatus(), 1) << "the pointer stays usable";
    EXPECT_EQ(db.Scalar("select status from section where id=300").toLongLong(), 1);
    ASSERT_EQ(db.SentFor("section", 300).size(), 1u);
    EXPECT_EQ(db.SentFor("section", 300)[0].status, 1);
    EXPECT_EQ(db.SentFor("section", 300)[0].content, QByteArray("kept text").toBase64());

    course->DeleteChapter(chapter->GetId());
    EXPECT_EQ(manager.FindChapter(chapter->GetId()), nullptr);
    EXPECT_EQ(db.Scalar("select status from chapter where id=200").toLongLong(), 1);
    EXPECT_EQ(db.Scalar("select status from section where id=301").toLongLong(), 0)
        << "pages of a deleted section keep their rows";

    manager.DeleteCourse(course->GetId());
    EXPECT_EQ(manager.FindCourse(100), nullptr);
    EXPECT_EQ(manager.GetFirstCourse(), nullptr);
    EXPECT_EQ(db.Scalar("select status from course where id=100").toLongLong(), 1);
    EXPECT_EQ(db.SentFor("chapter", 200).back().status, 1);
    EXPECT_EQ(db.SentFor("course", 100).back().status, 1);

    db.sent.clear();
    // Course 100 and chapter 12345 are no longer listed, so these calls send nothing.
    manager.DeleteCourse(100);
    course->DeleteChapter(12345);
    EXPECT_TRUE(db.sent.empty()) << "deleting an unlisted id changes nothing";
}

TEST_F(CourseModelTest, HiddenNotebookIsFoundButNotListed)
{
    // Id -1 makes the hidden notebook: FindHiddenCourse returns it, but it is neither listed nor
    // first.
    Course *hidden = manager.AddCourse("__Hidden", -1);
    EXPECT_TRUE(manager.GetCourses().empty());
    EXPECT_EQ(manager.GetFirstCourse(), nullptr);
    EXPECT_EQ(manager.FindHiddenCourse(), hidden);
    manager.AddCourse("b", 7);
    manager.AddCourse("a", 3);
    // Listed courses come in ascending id order, whatever order they were added in.
    const std::vector<Course *> listed = manager.GetCourses();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]->GetId(), 3);
    EXPECT_EQ(listed[1]->GetId(), 7);
}

TEST_F(CourseModelTest, LookupsSortTheListInPlace)
{
    Course course(1, "c");
    const int sort_ids[] = { 5, -2, 9, 1 };
    for (int i = 0; i < 4; ++i) {
        auto *chapter = new Chapter(10 + i, 1, "same");
        chapter->SetSortId(sort_ids[i]);
        course.AddChapterToList(chapter);
    }
    // Four chapters share the name, and the lookup returns the one with sort id 9, the highest.
    EXPECT_EQ(course.FindChapterByName("same")->GetSortId(), 9);
    std::vector<int> order;
    // GetChapters(true) gives ascending sort ids; after a lookup, GetChapters(false) gives them
    // descending.
    for (Chapter *chapter : course.GetChapters(true))
        order.push_back(chapter->GetSortId());
    EXPECT_EQ(order, (std::vector<int> { -2, 1, 5, 9 }));
    course.FindChapter(10);
    order.clear();
    for (Chapter *chapter : course.GetChapters(false))
        order.push_back(chapter->GetSortId());
    EXPECT_EQ(order, (std::vector<int> { 9, 5, 1, -2 }));

    Chapter chapter(1, 1, "ch");
    chapter.AddSectionToList(new Section(1, 1, "twin", "first"));
    chapter.AddSectionToList(new Section(2, 1, "twin", "second"));
    // Of two pages with the same name, the one added first is found.
    EXPECT_EQ(chapter.FindSectionByName("twin")->GetContent(), "first");
    auto *deleted = new Section(3, 1, "gone", "");
    deleted->SetStatus(1);
    // A page with status 1 is still added and returned, but FindSection does not find it.
    EXPECT_EQ(chapter.AddSectionToList(deleted), deleted);
    EXPECT_EQ(chapter.FindSection(3), nullptr);
}

TEST_F(CourseModelTest, ContentSetsItsPreview)
{
    Section page(1, 1, "p", QString(150, 'x'));
    // The preview is the first 100 characters; content shorter than that is its own preview.
    EXPECT_EQ(page.GetDesc(), QString(100, 'x'));
    page.SetContent(QString(20, 'y'));
    EXPECT_EQ(page.GetDesc(), page.GetContent());
}

TEST_F(CourseModelTest, ReplacingAServerIdIsLogged)
{
    test::LogCapture log;
    Course course(1, "c");
    // Setting the same server id again logs nothing; only a change is logged, old id then new: "5
    // 6".
    course.SetResId(5);
    course.SetResId(5);
    EXPECT_FALSE(log.contains("resource set res id maybe wrong:"));
    course.SetResId(6);
    EXPECT_TRUE(log.lines().contains("resource set res id maybe wrong: 5 6"));
    EXPECT_EQ(course.GetResId(), 6);
}

TEST_F(CourseModelTest, GuestSendsNothing)
{
    // A guest's adds are stored (one page row below), but nothing is sent.
    SetGuestSession(true);
    Course *course = manager.AddCourse("guest");
    course->AddChapter("guest")->AddSection("guest");
    SetGuestSession(false);
    EXPECT_TRUE(db.sent.empty());
    EXPECT_EQ(db.Scalar("select count(*) from section").toLongLong(), 1);
}

TEST_F(CourseModelTest, LocalChangesListTheLastVersionOfEveryUnacknowledgedRecord)
{
    storetest::SignIn(77);
    EXPECT_TRUE(manager.GetLocalChanges().empty());
    Course *course = manager.AddCourse("c");
    Chapter *chapter = course->AddChapter("ch");
    Section *page = chapter->AddSection("p");
    // Two saves of one page leave one entry, holding the second content.
    page->SetContent("first");
    page->Save(true);
    page->Sync();
    page->SetContent("second");
    page->Save(true);
    page->Sync();
    // A chapter added as a guest leaves no entry.
    SetGuestSession(true);
    course->AddChapter("by the guest");
    SetGuestSession(false);
    manager.DeleteCourse(course->GetId());

    // One entry per record, in the order course, chapter, page; the course's entry carries its
    // delete as status 1.
    const std::vector<ResUpdate> changes = manager.GetLocalChanges();
    ASSERT_EQ(changes.size(), 3u) << "one entry per record; the guest's change is not kept";
    EXPECT_EQ(changes[0].kind, "course");
    EXPECT_EQ(changes[0].status, 1) << "the delete is kept";
    EXPECT_EQ(changes[1].kind, "chapter");
    EXPECT_EQ(changes[2].kind, "section");
    EXPECT_EQ(changes[2].content, QByteArray("second").toBase64());

    // Clearing one record removes only that record's entry.
    unacked::Clear("section", page->GetId());
    EXPECT_EQ(manager.GetLocalChanges().size(), 2u);
    EXPECT_FALSE(unacked::Find("section", page->GetId()));
    EXPECT_TRUE(unacked::Find("course", course->GetId()));
    // The remaining entries are cleared before signing out, leaving none behind.
    for (const ResUpdate &change : manager.GetLocalChanges())
        unacked::Clear(change.kind, change.id);
    storetest::SignOut();
}

TEST(FormatTime, FormatsLocalTimeToTheSecond)
{
    // TZ is set to a UTC+8 zone and applied by tzset; FormatTime takes milliseconds and drops the
    // fraction, so 1700000000999 reads 06:13:20 and 0 reads 08:00:00.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    EXPECT_EQ(FormatTime(1700000000999), "2023-11-15 06:13:20");
    EXPECT_EQ(FormatTime(0), "1970-01-01 08:00:00");
}

} // namespace
} // namespace pennaro
