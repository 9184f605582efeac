#pragma once

// The settings object on a real user database and real key-value stores in
// the test's private home, signed in as user 7 with a hidden notebook.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "modeltestdb.h"
#include "option.h"
#include "scripteventcapture.h"
#include "settingstore.h"
#include "storetestsession.h"
#include "storetestutil.h"

namespace pennaro {

using test::ScriptEventCapture;

class OptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        storetest::SignIn(7);
        test::StoreTestSession::Get().settings()->open();
        test::StoreTestSession::Get().model = &manager;
        option.setHooks(LineHeightHooks());
        hidden = manager.AddCourse("__Hidden", -1);
        ASSERT_NE(hidden, nullptr);
        db.sent.clear();
    }
    void TearDown() override
    {
        test::StoreTestSession::Get().model = nullptr;
        storetest::SignOut();
    }

    // Hooks that only record the line height given to the renderer.
    OptionHooks LineHeightHooks()
    {
        OptionHooks hooks;
        hooks.applyLineHeight = [this](int factor) { applied_line_height = factor; };
        return hooks;
    }

    // The settings page as it is in the database file.
    QString StoredPage() const
    {
        const QVariant encoded = db.Scalar(
            QString("select content from section where id=%1").arg(option.page()->GetId()));
        return QString::fromUtf8(QByteArray::fromBase64(encoded.toString().toLatin1()));
    }
    // An existing "configs"/"option" page holding `text`.
    Section *SeedPage(const QString &text)
    {
        Chapter *configs = hidden->AddChapter("configs");
        Section *page = configs->AddSection("option");
        page->SetContent(text);
        page->Save(true);
        return page;
    }
    void LoadWith(const QString &text)
    {
        SeedPage(text);
        db.sent.clear();
        option.load();
        ASSERT_NE(option.page(), nullptr);
    }
    size_t SentPages() const { return db.SentFor("section", option.page()->GetId()).size(); }

    test::ModelTestDb db;
    CourseManager manager;
    Course *hidden = nullptr;
    Option option;
    int applied_line_height = 0;
};

} // namespace pennaro
