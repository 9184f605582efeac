// Quitting with a signed-in guest whose open page holds an edit no save has
// taken, with saving on focus loss switched off and another page's save
// still queued on the IO worker: both texts are on disk when Exit returns.
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "appmanager.h"
#include "bridge.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "languagetable.h"
#include "note/browsermainloop.h"
#include "notecontext.h"
#include "openpagefixture.h"
#include "option.h"
#include "qmlmarkdown.h"
#include "scriptsystem.h"
#include "settingstore.h"
#include "store/tests/modeltestdb.h"

using pennaro::AppManager;

namespace {

// Focus-loss saving is switched off below, so Exit is the only thing left that can write the open
// page's edit, and the other page's save is held on the IO worker until Exit is already running.
TEST(Exit, SavesTheOpenPageAndWaitsForWritesWhateverTheFocusSettingSays)
{
    // The worker threads must exist before SaveWithThread can queue anything. They are stopped
    // last, after the script system, at the end of the test.
    BrowserMainLoop::GetInstance()->CreateThreads();
    AppManager *app = AppManager::GetInstance();
    auto *engine = new QQmlApplicationEngine;
    app->OnAppPreInit(nullptr, engine);
    app->GetSettingStore()->open();
    silk::LanguageInit(":/assets/language.txt");
    app->OnAppInit(nullptr, engine);
    app->GuestLogin();
    // GuestLogin returns before its finish step runs from the event loop, and the option page
    // stays null until then, so this waits up to 10 s for that step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->GetOption()->page() != nullptr; }, 10000));
    app->GetOption()->setIsLoseFocusAutoSave(false);
    app->GetOption()->setNoActionAutoSaveInterval(0);
    pennaro::Course *course = app->GetCourseManager()->GetCourses().at(0);
    pennaro::Chapter *help = course->GetChapters(true).at(0);
    pennaro::Section *open_page = help->GetSections(true).at(0);
    pennaro::Section *other_page = help->GetSections(true).at(1);

    QQmlComponent main_window(engine);
    main_window.setData(pennaro::test::kMainWindow, QUrl());
    QObject *window = main_window.create();
    ASSERT_TRUE(window) << main_window.errorString().toStdString();
    NoteContext *context = app->GetNoteContext();
    app->GetBridge()->onMainWindowCompleted(window->findChild<QObject *>("main_window_view"));
    // Opens the first help page in the main window's editor, which is what lets the setPlainText
    // below be taken as an edit of that page.
    app->GetBridge()->onSectionChange(course->GetId(), help->GetId(), static_cast<int>(open_page->GetId()));
    ASSERT_TRUE(context->editor());
    context->editor()->setPlainText(QString::fromUtf8("# 退出前\n\ntyped just before quitting"), open_page->GetId());
    // Polls the editor for up to 10 s until toPlainText reports 0, so the edit is there before
    // quitting.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QString markdown;
            return context->editor()->toPlainText(&markdown) == 0;
        },
        10000));
    // The hold keeps other_page's save queued. The releaser frees it after 200 ms, while Exit is
    // already running, so Exit returns only if it waits for the queue.
    pennaro::test::IoWorkerHold hold;
    other_page->SetContent("queued before quitting");
    ASSERT_TRUE(other_page->SaveWithThread());
    std::thread releaser([&hold] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        hold.Release();
    });

    app->Exit();
    // The releaser captures the hold by reference, so it is joined before the hold leaves scope.
    releaser.join();

    // The editor writes the markdown with a blank line at the end, hence the trailing newlines.
    EXPECT_EQ(pennaro::test::StoredContent(open_page->GetId()),
        QString::fromUtf8("# 退出前\n\ntyped just before quitting\n\n"));
    EXPECT_EQ(pennaro::test::StoredContent(other_page->GetId()), "queued before quitting");

    delete window;
    app->GetScriptSystem()->shutdown();
    BrowserMainLoop::GetInstance()->ShutdownThreads();
}

} // namespace
