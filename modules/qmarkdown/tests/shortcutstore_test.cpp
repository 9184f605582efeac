// The editor shortcuts over the hook the application installs: their page
// in the hidden notebook of a real user database.
#include "configpage.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "modeltestdb.h"
#include "shortcutadapter.h"
#include "shortcutpagehook.h"
#include "storetestsession.h"

#include <QObject>

#include <gtest/gtest.h>

namespace pennaro {
namespace {

// Points the store test session at this fixture's course manager and installs the hook the
// application uses, so adapters read and write the page through the model and the test database.
class ShortcutStore : public testing::Test
{
protected:
    void SetUp() override
    {
        test::StoreTestSession::Get().model = &manager;
        SetShortcutPageHook(ShortcutPageHookOverModel());
    }
    void TearDown() override
    {
        // Removes the hook before detaching the model, the reverse of set-up.
        SetShortcutPageHook({});
        test::StoreTestSession::Get().model = nullptr;
    }
    Section *page() const
    {
        // Null when the hidden notebook, its configs chapter or the shortcut section is missing.
        Chapter *configs = hidden ? hidden->FindChapterByName("configs") : nullptr;
        return configs ? configs->FindSectionByName("shortcut") : nullptr;
    }
    // The records sent for the page that carried text.
    size_t sentWithText() const
    {
        size_t n = 0;
        for (const ResUpdate &record : db.SentFor("section", page()->GetId()))
            n += !QByteArray::fromBase64(record.content).isEmpty();
        return n;
    }
    QString storedPage() const
    {
        const QVariant encoded
            = db.Scalar(QString("select content from section where id=%1").arg(page()->GetId()));
        // Reads the row as the database holds it, base64-encoded UTF-8, rather than the model's
        // copy.
        return QString::fromUtf8(QByteArray::fromBase64(encoded.toString().toLatin1()));
    }

    test::ModelTestDb db;
    CourseManager manager;
    Course *hidden = nullptr;
    QObject editor;
};

TEST_F(ShortcutStore, PageIsCreatedUnderConfigsSavedAndSentOnce)
{
    hidden = manager.AddCourse("__Hidden", -1);
    ASSERT_NE(hidden, nullptr);
    // Drops the records sent while adding the notebook, so only sends for the shortcut page are
    // counted.
    db.sent.clear();
    ShortcutAdapter first(&editor);
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(sentWithText(), 1u);
    EXPECT_EQ(storedPage(), page()->GetContent());
    EXPECT_TRUE(storedPage().contains("\"shortcut.code\": \"control+k\""));

    // The next editor finds every binding stored: nothing is written.
    const qint64 modified = page()->GetModifyTime();
    ShortcutAdapter second(&editor);
    EXPECT_EQ(sentWithText(), 1u);
    // An unchanged modify time shows the page was not saved again.
    EXPECT_EQ(page()->GetModifyTime(), modified);

    second.updateShortcut("shortcut.code", "control+shift+k");
    EXPECT_EQ(sentWithText(), 2u);
    EXPECT_TRUE(storedPage().contains("\"shortcut.code\": \"control+shift+k\""));
}

// hidden stays null here and no __Hidden course is added, so there is nowhere to create the page.
TEST_F(ShortcutStore, WithoutAHiddenNotebookTheDefaultsApplyAndNothingIsSent)
{
    ShortcutAdapter adapter(&editor);
    EXPECT_EQ(adapter.getShortcut("shortcut.bold"), "control+b");
    EXPECT_TRUE(db.sent.empty());
}

} // namespace
} // namespace pennaro
