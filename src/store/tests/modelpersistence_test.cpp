// Loading and saving the notebook model: repairs at load, the size limit on
// both save paths, the order of a page's writes across the IO worker, and
// the lookups the sync client uses.
#include <QDateTime>

#include <gtest/gtest.h>

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/pagetext.h"
#include "course/section.h"
#include "logcapture.h"
#include "modeltestdb.h"

namespace pennaro {
namespace {

// db is declared before manager, so the database and session exist before the manager is built,
// and they are destroyed after it; the database's destructor then drains the IO worker once the
// manager is gone.
class ModelPersistenceTest : public ::testing::Test
{
protected:
    // One notebook 1 / section 10 tree with valid rows and times.
    void InsertValidTree()
    {
        // Times of 1000 and 2000 and sort id 4 are all nonzero, so Load has nothing to repair in
        // these rows; later checks expect them unchanged and without any update sent.
        db.Exec(
            "insert into course(id, name, create_time, modify_time) values(1, 'c', 1000, 2000)");
        db.Exec("insert into chapter(id, course_id, name, sort_id, create_time, modify_time) "
                "values(10, 1, 'ch', 4, 1000, 2000)");
    }

    test::ModelTestDb db;
    CourseManager manager;
};

TEST_F(ModelPersistenceTest, LoadRepairsMissingTimesAndSortIds)
{
    InsertValidTree();
    // A NULL create_time counts as missing and must be repaired.
    db.Exec("insert into course(id, name, create_time, modify_time) values(2, 'no time', NULL, 5)");
    // A create_time of 0 counts as missing too, while sort id 3 and modify_time 2000 are valid.
    db.Exec("insert into chapter(id, course_id, name, sort_id, create_time, modify_time) "
            "values(11, 1, 'old', 3, 0, 2000)");
    // The content is stored as base64, so the loaded page must read back the plain text; sort_id 0
    // is the case under test.
    db.Exec("insert into section(id, chapter_id, name, content, sort_id, create_time, "
            "modify_time) values(57, 10, 'unsorted', ?, 0, 1000, 2000)",
        { QByteArray("body").toBase64() });
    db.Exec("insert into section(id, chapter_id, name, content, sort_id, create_time, "
            "modify_time) values(58, 10, 'valid', '', 2, 1000, 2000)");
    // Repaired times come from the clock during Load, so each must be at least this instant.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();

    manager.Load();

    Course *repaired = manager.FindCourse(2);
    ASSERT_NE(repaired, nullptr);
    EXPECT_GE(repaired->GetCreateTime(), before);
    EXPECT_GE(db.Scalar("select create_time from course where id=2").toLongLong(), before);
    EXPECT_GE(db.Scalar("select modify_time from course where id=2").toLongLong(), before);
    // Each repaired row sends exactly one update, however many of its columns were fixed.
    EXPECT_EQ(db.SentFor("course", 2).size(), 1u);

    EXPECT_GE(db.Scalar("select create_time from chapter where id=11").toLongLong(), before);
    EXPECT_EQ(db.SentFor("chapter", 11).size(), 1u);

    Section *page = manager.FindSection(57);
    ASSERT_NE(page, nullptr);
    // A sort id of 0 becomes minus the row id: page 57 gets -57, both in memory and in the table.
    EXPECT_EQ(page->GetSortId(), -57);
    EXPECT_EQ(page->GetContent(), "body");
    EXPECT_EQ(db.Scalar("select sort_id from section where id=57").toLongLong(), -57);
    EXPECT_GE(db.Scalar("select modify_time from section where id=57").toLongLong(), before);
    EXPECT_EQ(db.SentFor("section", 57).size(), 1u);

    // Rows that needed no repair send nothing and keep modify_time 2000.
    for (auto [kind, id] : { std::pair { "course", 1 }, { "chapter", 10 }, { "section", 58 } })
        EXPECT_TRUE(db.SentFor(kind, id).empty()) << kind;
    EXPECT_EQ(db.Scalar("select modify_time from course where id=1").toLongLong(), 2000);
    EXPECT_EQ(db.Scalar("select modify_time from section where id=58").toLongLong(), 2000);

    // Chapter 10 has sort id 4 and repaired chapter 11 keeps 3, so chapter 10 comes first.
    EXPECT_EQ(manager.FindCourse(1)->GetChapters(false).front()->GetId(), 10)
        << "sections are listed by sort id, highest first";
}

// Notebook 3 has status 1 and is not loaded, and neither are its chapter and page, although their
// own status is live; page 301 is dropped for its own status 1. Nothing here is repaired or sent.
TEST_F(ModelPersistenceTest, DeletedNotebookHidesItsLiveChildren)
{
    db.Exec("insert into course(id, name, create_time, modify_time, status) "
            "values(3, 'gone', 1000, 2000, 1)");
    db.Exec("insert into chapter(id, course_id, name, sort_id, create_time, modify_time) "
            "values(30, 3, 'live', 1, 1000, 2000)");
    db.Exec("insert into section(id, chapter_id, name, content, sort_id, create_time, "
            "modify_time) values(300, 30, 'live', '', 1, 1000, 2000)");
    InsertValidTree();
    db.Exec("insert into section(id, chapter_id, name, content, sort_id, create_time, "
            "modify_time, status) values(301, 10, 'deleted', '', 1, 1000, 2000, 1)");

    manager.Load();

    ASSERT_EQ(manager.GetCourses().size(), 1u);
    EXPECT_EQ(manager.FindCourse(3), nullptr);
    EXPECT_EQ(manager.FindChapter(30), nullptr);
    EXPECT_EQ(manager.FindSection(300), nullptr);
    EXPECT_EQ(manager.FindSection(301), nullptr);
    EXPECT_TRUE(db.sent.empty());
}

TEST_F(ModelPersistenceTest, LoadKeepsWideIdsAndTimes)
{
    // 2^33 + 5 = 8589934597; cut to 32 bits it would become 5, which is why FindSection(5) must
    // stay null. The time 2^41 + 7 likewise needs all 64 bits.
    const qint64 wide_id = (qint64(1) << 33) + 5;
    const qint64 wide_time = (qint64(1) << 41) + 7;
    InsertValidTree();
    db.Exec("insert into section(id, chapter_id, name, content, sort_id, create_time, "
            "modify_time, sync_time, res_id) values(?, 10, 'wide', '', 1, ?, ?, ?, ?)",
        { wide_id, wide_time, wide_time, wide_time, wide_id });

    manager.Load();

    Section *page = manager.FindSection(wide_id);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetId(), wide_id);
    EXPECT_EQ(page->GetModifyTime(), wide_time);
    // res_id holds the same wide value and must be found whole too.
    EXPECT_EQ(manager.FindSectionByResId(wide_id), page);
    EXPECT_EQ(manager.FindSection(5), nullptr);
}

// Load leaves author empty, and saving writes NULL, 0 and 0 over the stored 'someone', 3 and 2;
// with Save(false) the stored modify_time stays 2000.
TEST_F(ModelPersistenceTest, NotebookSaveResetsColumnsItDoesNotOwn)
{
    db.Exec("insert into course(id, name, author, level, prev_course_id, create_time, "
            "modify_time) values(4, 'n', 'someone', 3, 2, 1000, 2000)");
    manager.Load();
    Course *course = manager.FindCourse(4);
    ASSERT_NE(course, nullptr);
    EXPECT_TRUE(course->GetAuthor().isEmpty());
    ASSERT_TRUE(course->Save(false));
    // Scalar returns an invalid QVariant for a NULL column.
    EXPECT_FALSE(db.Scalar("select author from course where id=4").isValid());
    EXPECT_EQ(db.Scalar("select level from course where id=4").toLongLong(), 0);
    EXPECT_EQ(db.Scalar("select prev_course_id from course where id=4").toLongLong(), 0);
    EXPECT_EQ(db.Scalar("select modify_time from course where id=4").toLongLong(), 2000);
}

// utf8_bytes is the size of the page text in UTF-8, stored says whether the save must succeed, and
// encoded_size is the base64 length of that text.
struct SizeCase
{
    int utf8_bytes;
    bool stored;
    int encoded_size;
};

TEST_F(ModelPersistenceTest, PageSizeLimitHoldsOnBothSavePaths)
{
    // 786432 bytes = 262144 × 3 encode to exactly 262144 × 4 = 1048576 base64 characters and are
    // saved; one byte more rounds up to 262145 groups = 1048580 characters and is refused.
    const SizeCase cases[] = { { 786432, true, 1048576 }, { 786433, false, 1048580 } };
    InsertValidTree();
    manager.Load();
    Chapter *chapter = manager.FindChapter(10);
    for (bool threaded : { false, true }) {
        for (const SizeCase &c : cases) {
            // Each case gets a fresh page that is first saved with "old", so a refused save can be
            // seen leaving the earlier content in place.
            Section *page = chapter->AddSection("big");
            ASSERT_NE(page, nullptr);
            page->SetContent("old");
            ASSERT_TRUE(page->Save(false));
            // Clearing here keeps the update of the "old" save out of the count below.
            db.sent.clear();
            test::LogCapture log;

            // Three UTF-8 bytes per CJK character, ASCII for the rest.
            page->SetContent(
                QString(c.utf8_bytes / 3, QChar(0x4e2d)) + QString(c.utf8_bytes % 3, 'a'));
            ASSERT_EQ(page->GetContent().toUtf8().size(), c.utf8_bytes);
            // The threaded path reports the limit in its return value just as Save does.
            EXPECT_EQ(threaded ? page->SaveWithThread() : page->Save(true), c.stored);
            // Draining makes sure a threaded write has landed before the row is read.
            test::DrainIoWorker();
            page->Sync();

            const QString stored
                = db.Scalar(QString("select content from section where id=%1").arg(page->GetId()))
                      .toString();
            // A refused save leaves "old", whose base64 form is 4 characters long.
            EXPECT_EQ(stored.size(), c.stored ? c.encoded_size : 4) << c.utf8_bytes;
            EXPECT_EQ(db.sent.size(), c.stored ? 1u : 0u);
            // The log line gives the encoded size, not the UTF-8 size.
            EXPECT_EQ(
                log.contains(QString("big section data limited! size: %1").arg(c.encoded_size)),
                !c.stored);
        }
    }
}

// The stored form that came with a text is written for that text only: a
// later change of the text is written in its own form, on either save path.
// Stored bytes a page may hold: NULs, and bytes that are no UTF-8 (each
// read as U+FFFD). Every character survives the load and the next save.
struct UnusualPage
{
    const char *name;
    QByteArray bytes;
};

// Each row's raw bytes go into the table as base64; the third row is a 17-byte pattern repeated
// 12048 times, 204816 bytes in all.
const UnusualPage kUnusualPages[] = {
    { "NulInTheMiddle", QByteArray("before\0after", 12) },
    { "NulFirst", QByteArray("\0\0# title\n", 10) },
    { "InvalidUtf8AndNuls", QByteArray("ok \xff\xfe\0\xc3(\0\xe2\x82 end", 17).repeated(12048) },
    { "ReplacementCharacters", QByteArray("\xef\xbf\xbd\0\xef\xbf\xbd", 7) },
};

TEST_F(ModelPersistenceTest, APageKeepsEveryCharacterThroughLoadAndSave)
{
    InsertValidTree();
    qint64 id = 60;
    for (const UnusualPage &row : kUnusualPages) {
        db.Exec("insert into section(id, chapter_id, name, content, sort_id, create_time, "
                "modify_time) values(?, 10, ?, ?, 1, 1000, 2000)",
            { id++, row.name, QString::fromLatin1(row.bytes.toBase64()) });
    }
    manager.Load();
    id = 60;
    for (const UnusualPage &row : kUnusualPages) {
        // The expected text is what QString::fromUtf8 makes of the bytes when given their size, so
        // the NULs stay in it rather than ending the string.
        const QString expected = QString::fromUtf8(row.bytes.constData(), row.bytes.size());
        Section *page = manager.FindSection(id);
        ASSERT_NE(page, nullptr) << row.name;
        // Comparing sizes first turns a text cut short at a NUL into a plain length mismatch.
        EXPECT_EQ(page->GetContent().size(), expected.size()) << row.name;
        EXPECT_EQ(page->GetContent(), expected) << row.name;
        ASSERT_TRUE(page->Save(false)) << row.name;
        // After the save, the stored base64 is decoded in the same way and must give back the same
        // text.
        const QByteArray stored = QByteArray::fromBase64(
            db.Scalar(QString("select content from section where id=%1").arg(id)).toString().toLatin1());
        EXPECT_EQ(QString::fromUtf8(stored.constData(), stored.size()), expected) << row.name;
        ++id;
    }
}

TEST_F(ModelPersistenceTest, StoredFormIsWrittenOnlyForTheTextItCameWith)
{
    InsertValidTree();
    manager.Load();
    Section *page = manager.FindChapter(10)->AddSection("p");
    ASSERT_NE(page, nullptr);
    // The lambda drains the worker first, so a threaded save is read only after it has written.
    auto stored = [&] {
        test::DrainIoWorker();
        return db.Scalar(QString("select content from section where id=%1").arg(page->GetId()))
            .toString();
    };
    // A text built from a stored form; saved unchanged, that exact stored string must be written
    // back.
    const PageText came = *PageText::FromBase64("IyBoaQ==");
    for (bool threaded : { false, true }) {
        page->SetContent(came);
        ASSERT_TRUE(threaded ? page->SaveWithThread() : page->Save(false));
        EXPECT_EQ(stored(), "IyBoaQ==");
        // Setting came again before the edit makes each pass start from a text that carries a
        // stored form, so the second save shows the form is dropped once the text changes.
        page->SetContent(came);
        page->SetContent("# edited");
        ASSERT_TRUE(threaded ? page->SaveWithThread() : page->Save(false));
        EXPECT_EQ(stored(), QString(QByteArray("# edited").toBase64()));
        EXPECT_EQ(page->EncodedContent(), QByteArray("# edited").toBase64());
    }
}

TEST_F(ModelPersistenceTest, FailedSaveIsReported)
{
    InsertValidTree();
    manager.Load();
    Course *course = manager.FindCourse(1);
    Chapter *chapter = course->FindChapter(10);
    Section *page = chapter->AddSection("p");
    // With all three tables gone, every direct save fails.
    db.Exec("drop table section; drop table chapter; drop table course");
    test::LogCapture log;
    EXPECT_FALSE(page->Save(true));
    EXPECT_FALSE(chapter->Save(true));
    EXPECT_FALSE(course->Save(true));
    // The Section message is checked only up to its colon.
    EXPECT_TRUE(log.contains("[Section] save failed:"));
    EXPECT_TRUE(log.contains("[Chapter] save failed: no such table: chapter"));
    EXPECT_TRUE(log.contains("[Course] save failed: no such table: course"));

    EXPECT_TRUE(page->SaveWithThread()) << "queued; the failure shows on the worker";
    test::DrainIoWorker();
    // The worker logs its own error line for the failed write.
    EXPECT_TRUE(log.contains("[Section] SaveWithThread db exec error."));
}

// A write queued on the IO worker must never undo a save of the same page
// made on the main thread after it was queued.
TEST_F(ModelPersistenceTest, QueuedPageWriteNeverUndoesANewerSave)
{
    // what names the case, newer makes the change after queueing, and column must end up holding
    // expected.
    struct Case
    {
        const char *what;
        std::function<void(Chapter *, Section *)> newer;
        const char *column;
        QVariant expected;
    };
    const Case cases[] = {
        { "delete", [](Chapter *ch, Section *p) { ch->DeleteSection(p->GetId()); }, "status", 1 },
        { "rename", [](Chapter *, Section *p) { p->SetName("renamed"), p->Save(true); }, "name",
            "renamed" },
        { "server id", [](Chapter *, Section *p) { p->SetResId(99), p->Save(false); }, "res_id",
            99 },
        { "content", [](Chapter *, Section *p) { p->SetContent("newer"), p->Save(true); },
            "content", QString(QByteArray("newer").toBase64()) },
        { "nothing newer", [](Chapter *, Section *) {}, "content",
            QString(QByteArray("queued").toBase64()) },
    };
    InsertValidTree();
    manager.Load();
    Chapter *chapter = manager.FindChapter(10);
    for (const Case &c : cases) {
        Section *page = chapter->AddSection("page");
        {
            // While hold lives, the IO worker is blocked, so the write queued just below cannot
            // run before the newer change; leaving the block releases it.
            test::IoWorkerHold hold;
            page->SetContent("queued");
            ASSERT_TRUE(page->SaveWithThread());
            // This edit is never saved in the delete, server id and nothing-newer cases; the
            // nothing-newer case expects "queued", so the queued write carries the content it had
            // when queued.
            page->SetContent("edited after queueing");
            c.newer(chapter, page);
        }
        test::DrainIoWorker();
        // Both sides are compared as strings, so the integers 1 and 99 and the base64 text are
        // checked in the same way.
        EXPECT_EQ(
            db.Scalar(
                  QString("select %1 from section where id=%2").arg(c.column).arg(page->GetId()))
                .toString()
                .toStdString(),
            c.expected.toString().toStdString())
            << c.what;
    }
}

TEST_F(ModelPersistenceTest, FirstUnsyncedPageSkipsOrphans)
{
    InsertValidTree();
    // Chapter 99 does not exist, so this page is an orphan.
    db.Exec("insert into section(id, chapter_id, name, content, sort_id, create_time, "
            "modify_time, res_id) values(70, 99, 'orphan', 'b3JwaGFu', 1, 1, 2, 0)");
    // res_id 5 means the server already has this page.
    db.Exec("insert into section(id, chapter_id, name, content, sort_id, create_time, "
            "modify_time, res_id) values(71, 10, 'synced', '', 1, 1, 2, 5)");
    // Deleted before the server saw it: an upload has no status, so it would
    // arrive alive.
    db.Exec("insert into section(id, chapter_id, name, content, sort_id, create_time, "
            "modify_time, res_id, status) values(69, 10, 'gone', '', 1, 1, 2, 0, 1)");
    // Only row 72 is live, has res_id 0 and belongs to an existing chapter.
    db.Exec("insert into section(id, chapter_id, name, content, sort_id, level, create_time, "
            "modify_time, res_id, status) values(72, 10, 'new', ?, 3, 2, 1, 2, 0, 0)",
        { QByteArray("new text").toBase64() });
    manager.Load();

    std::unique_ptr<Section> page = manager.LoadFirstUnsyncedSection();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetId(), 72);
    // The loaded copy holds the content as stored, still base64, unlike the model's pages.
    EXPECT_EQ(page->GetContent(), QString(QByteArray("new text").toBase64()));
    EXPECT_EQ(page->GetLevel(), 2);
    EXPECT_NE(manager.FindSection(72), page.get()) << "a new object, not the model's";
    // With 72 passed as already posted, no candidate is left.
    EXPECT_EQ(manager.LoadFirstUnsyncedSection({ 72 }), nullptr) << "ids already posted are skipped";

    db.Exec("update section set res_id=8 where id=72");
    // Once page 72 has a server id, no unsynced page remains.
    EXPECT_EQ(manager.LoadFirstUnsyncedSection(), nullptr);
}

TEST_F(ModelPersistenceTest, FirstUnsyncedSectionSkipsOrphans)
{
    InsertValidTree();
    // Every chapter present gets res_id 3, so only chapters 12 and 13 can be unsynced.
    db.Exec("update chapter set res_id=3");
    db.Exec("insert into chapter(id, course_id, name, sort_id, create_time, modify_time) "
            "values(12, 77, 'orphan', 1, 1, 2)");
    db.Exec("insert into chapter(id, course_id, name, sort_id, create_time, modify_time) "
            "values(13, 1, 'new', 6, 1, 2)");
    manager.Load();
    std::unique_ptr<Chapter> chapter = manager.LoadFirstUnsyncedChapter();
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->GetId(), 13);
    EXPECT_EQ(chapter->GetSortId(), 6);
    db.Exec("update chapter set res_id=4 where id=13");
    EXPECT_EQ(manager.LoadFirstUnsyncedChapter(), nullptr);
}

TEST_F(ModelPersistenceTest, LastSyncTimeIsTheLargestOfTheTables)
{
    // Empty tables give 0.
    EXPECT_EQ(manager.GetLastSyncTime(), 0);
    InsertValidTree();
    db.Exec("update course set sync_time=500");
    // 2^40 needs more than 32 bits and must win over 500 and 900, so the maximum is taken over all
    // three tables in 64-bit values.
    db.Exec("update chapter set sync_time=?", { qint64(1) << 40 });
    db.Exec("insert into section(id, chapter_id, name, sync_time) values(1, 10, 's', 900)");
    EXPECT_EQ(manager.GetLastSyncTime(), qint64(1) << 40);
}

} // namespace
} // namespace pennaro
