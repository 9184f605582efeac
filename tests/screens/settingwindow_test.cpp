// The settings window, opened from the options button of the main view of a
// signed-in guest: its left column and pages, and what each page writes.
#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

#include "appmanager.h"
#include "appscreen.h"
#include "bridge.h"
#include "course/section.h"
#include "language.h"
#include "loopbackhttpserver.h"
#include "option.h"
#include "settingstore.h"

namespace pennaro::test {
namespace {

// Reaches the option object through the app manager singleton; the tests read and write settings
// here, and storedOption() reads the stored content of its page.
Option *Settings()
{
    return AppManager::GetInstance()->GetOption();
}

// A null item gives "<missing>", so a failed lookup shows up in the EXPECT_EQ message instead of
// being dereferenced.
QString ItemText(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// QColor::name() gives the "#rrggbb" form in lower case, which is the form the shortcut test
// compares against, for example "#f04747".
QString ColourOf(QQuickItem *item)
{
    return item ? item->property("color").value<QColor>().name() : QStringLiteral("<missing>");
}

// Each test gets its own AppScreen with the main view of a signed-in guest. open() must succeed
// before page(), select() or settings are used, because settings stays empty until then.
class SettingWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The texts compared are the Chinese ones, whatever the machine's locale.
        AppManager::GetInstance()->GetLanguage()->setLanguage("chinese");
        // loadMainAsGuest gives null on failure, and the ASSERT then ends SetUp, so the test body
        // does not run.
        main = app.loadMainAsGuest();
        ASSERT_TRUE(main) << app.errorText().toStdString();
        // storedOption() and the markdown test dereference Settings()->page(), so SetUp waits
        // until the option object has one.
        ASSERT_TRUE(QTest::qWaitFor([] { return Settings()->page() != nullptr; }, 10000));
    }

    // Clicks the options button and takes the settings window it opens.
    bool open()
    {
        // The click is retried for up to 10 s, since the options button may not be clickable as
        // soon as the main view is loaded.
        if (!QTest::qWaitFor([this] { return main->click("base_window_options"); }, 10000))
            return false;
        // The window is the item of the main view's loader; a null item means the click loaded
        // nothing, and open() reports false.
        QObject *window = main->find<QObject>("setting_window_loader")->property("item").value<QObject *>();
        if (!window)
            return false;
        // Each call replaces the wrapper, so after a second open() the settings member always
        // refers to the newest window.
        settings = std::make_unique<ScreenWindow>(window);
        // Opening counts only once the wrapper is valid and the right-hand loader has made a page.
        return settings->ok() && QTest::qWaitFor([this] { return page() != nullptr; }, 10000);
    }

    QObject *page() const
    {
        // Gives null while the loader or its item is absent; the waits in open() and select() poll
        // on this.
        QQuickItem *loader = settings->find("setting_page_loader");
        return loader ? loader->property("item").value<QObject *>() : nullptr;
    }

    // Clicks the page's name in the left column; true once its page is the one loaded.
    bool select(const QString &file, const QString &page_name)
    {
        if (!settings->click("setting_item_" + file))
            return false;
        // The loaded page is recognised by its object name, for example "setting_storage" for the
        // storage item.
        return QTest::qWaitFor([&] { return page() && page()->objectName() == page_name; }, 10000);
    }

    QString storedOption() const
    {
        // Reads what storage holds for the option page's id, so that it can be compared with the
        // in-memory GetContent().
        return app.storedPageContent(Settings()->page()->GetId());
    }

    AppScreen app;
    ScreenWindow *main = nullptr;
    std::unique_ptr<ScreenWindow> settings;
};

TEST_F(SettingWindowTest, OpensOnMyAccountAndEachItemLoadsItsPage)
{
    ASSERT_TRUE(open());
    EXPECT_EQ(settings->window()->title(), "Pennaro - 设置");
    EXPECT_EQ(page()->objectName(), "setting_my_account");
    // The counts of the guest's help notebook, grouped as in en-US.
    QObject *user = AppManager::GetInstance()->GetBridge()->getUser();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The en-US locale groups thousands with commas, so a word count of 1234 is shown as "笔记本 1
    // 笔记数 12 总字数 1,234".
    const QString counts = QString("笔记本 %1 笔记数 %2 总字数 %3")
                               .arg(us.toString(user->property("courseCount").toLongLong()))
                               .arg(us.toString(user->property("sectionCount").toLongLong()))
                               .arg(us.toString(user->property("wordCount").toLongLong()));
    // A count above 999 guarantees that at least one group separator appears, so the grouping is
    // actually exercised.
    EXPECT_GT(user->property("wordCount").toLongLong(), 999);
    EXPECT_EQ(ItemText(settings->find("my_account_value_2")), counts);
    QTest::qWait(200);
    settings->screenshot("settings_my_account");

    struct Case
    {
        const char *file;
        const char *page;
    };
    // Each case pairs the suffix of a left-column item with the object name of the page it loads.
    // My Account comes last, so the loop ends back on the first page.
    for (const Case &c : { Case { "SettingRightUpdateLog", "setting_update_log" },
             Case { "SettingRightMarkdown", "setting_markdown" },
             Case { "SettingRightShortcut", "setting_shortcut" },
             Case { "SettingRightStorage", "setting_storage" },
             Case { "SettingRightTheme", "setting_theme" },
             Case { "SettingRightLanguage", "setting_language" },
             Case { "SettingRightWindowsSetting", "setting_windows" },
             Case { "SettingRightMyAccount", "setting_my_account" } }) {
        ASSERT_TRUE(select(c.file, c.page)) << c.file;
        // The clicked item must also mark itself as the selected one.
        EXPECT_TRUE(settings->find("setting_item_" + QString(c.file))->property("selected").toBool());
        QTest::qWait(200);
        settings->screenshot(QString("settings_") + c.page);
    }
}

TEST_F(SettingWindowTest, OpeningAgainReplacesTheWindowAndClosingUnloadsIt)
{
    ASSERT_TRUE(open());
    // The QPointer becomes null when the window object is destroyed, which is what the wait after
    // the second open() detects.
    QPointer<QObject> first = settings->window();
    ASSERT_TRUE(select("SettingRightStorage", "setting_storage"));
    // Opening while a window is already shown must destroy the old window, not keep both.
    ASSERT_TRUE(open());
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 10000));
    // The new one starts over on its first page.
    EXPECT_EQ(page()->objectName(), "setting_my_account");

    QPointer<QObject> second = settings->window();
    ASSERT_TRUE(QTest::qWaitFor([this] { return settings->click("base_window_close"); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return second.isNull(); }, 10000));
    // After closing, the loader holds no item, so the window has been unloaded rather than only
    // hidden.
    EXPECT_EQ(main->find("setting_window_loader")->property("item").value<QObject *>(), nullptr);
}

TEST_F(SettingWindowTest, TheMarkdownPageWritesOnlyWhatIsPicked)
{
    // A family this machine does not have, as another device may store.
    Settings()->setMarkdownFontChineseFamily("Family Not Installed Here");
    // The waits below expect these settings to reach storage before the window opens, so "before"
    // is the stored state.
    Settings()->setMarkdownFontSize(14);
    ASSERT_TRUE(QTest::qWaitFor([this] { return storedOption().contains("Family Not Installed Here"); }, 10000));
    const QString before = Settings()->page()->GetContent();
    ASSERT_TRUE(open());
    ASSERT_TRUE(select("SettingRightMarkdown", "setting_markdown"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return settings->find("markdown_font_chinese_combo") != nullptr; }, 10000));
    QQuickItem *chinese = settings->find("markdown_font_chinese_combo");
    // The stored family is shown at index 0 even though it is not one of the installed families.
    EXPECT_EQ(chinese->property("currentText").toString(), "Family Not Installed Here");
    EXPECT_EQ(chinese->property("currentIndex").toInt(), 0);
    EXPECT_EQ(settings->find("markdown_font_size_combo")->property("currentText").toString(), "14");
    QTest::qWait(300);
    settings->screenshot("settings_markdown");
    // Merely showing the page must write nothing: neither the in-memory content nor storage may
    // change.
    EXPECT_EQ(Settings()->page()->GetContent(), before);
    EXPECT_EQ(storedOption(), before);

    // The next family of the list, picked with the keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings->window(), 10000));
    chinese->forceActiveFocus();
    ASSERT_TRUE(chinese->hasActiveFocus());
    // Down moves to the next entry of the list; the pick is written to the option at once and
    // reaches storage later.
    settings->keyClick(Qt::Key_Down);
    const QString picked = chinese->property("currentText").toString();
    EXPECT_NE(picked, "Family Not Installed Here");
    EXPECT_EQ(Settings()->markdownFontChineseFamily(), picked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedOption().contains(picked); }, 10000));
}

TEST_F(SettingWindowTest, RecordsAShortcutOnlyWhenItIsFreeAndHasAModifier)
{
    Bridge *bridge = AppManager::GetInstance()->GetBridge();
    ASSERT_TRUE(open());
    ASSERT_TRUE(select("SettingRightShortcut", "setting_shortcut"));
    const QString italic = "shortcut.italic";
    QQuickItem *text = settings->find("shortcut_text_" + italic);
    // The default shortcut is shown in upper case, while the bridge stores it in lower case as
    // "control+i".
    ASSERT_EQ(ItemText(text), "CONTROL+I");
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings->window(), 10000));
    ASSERT_TRUE(settings->click("shortcut_box_" + italic));
    // The stop button becoming visible marks that recording has started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings->find("shortcut_stop_" + italic)->isVisible(); }, 10000));

    const QString danger = "#f04747";
    const QString normal = "#060607";
    struct Case
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *shown;
        const char *colour;
        const char *stored;
    };
    // Each case is one key press while recording. A refused press is drawn in the danger colour
    // and leaves "control+i" stored; an accepted press is drawn in the normal colour and stored in
    // lower case.
    for (const Case &c : {
             // Bold's combination.
             Case { Qt::Key_B, Qt::ControlModifier, "CONTROL+B", "#f04747", "control+i" },
             // Without a modifier, plain typing would trigger it.
             Case { Qt::Key_Q, Qt::NoModifier, "Q", "#f04747", "control+i" },
             Case { Qt::Key_I, Qt::AltModifier | Qt::ShiftModifier, "ALT+SHIFT+I", "#060607", "alt+shift+i" } }) {
        settings->keyClick(c.key, c.modifiers);
        EXPECT_EQ(ItemText(text), c.shown);
        EXPECT_EQ(ColourOf(text), c.colour) << c.shown;
        EXPECT_EQ(bridge->getShortcut(italic), c.stored) << c.shown;
        // In every case bold keeps its combination, so a conflicting press never takes it over.
        EXPECT_EQ(bridge->getShortcut("shortcut.bold"), "control+b") << c.shown;
        // Comparing the QString with the const char* compares their contents, so only refused
        // presses are captured.
        if (c.colour == danger)
            settings->screenshot("settings_shortcut_refused");
    }
    // Stopping the recording hides the stop button and turns the text back to the normal colour.
    ASSERT_TRUE(settings->click("shortcut_stop_" + italic));
    EXPECT_FALSE(settings->find("shortcut_stop_" + italic)->isVisible());
    EXPECT_EQ(ColourOf(text), normal);
}

TEST_F(SettingWindowTest, StorageSwitchesAndTheSliderWriteAtOnce)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(select("SettingRightStorage", "setting_storage"));
    // The key is read with a default of true, so false proves the switch wrote the key as soon as
    // it was clicked.
    ASSERT_TRUE(settings->click("storage_loseFocusAutoSave_switch"));
    EXPECT_FALSE(Settings()->getBoolKey("storage.loseFocusAutoSave", true));

    // Dragged from its place past the left end.
    QQuickItem *slider = settings->find("storage_interval_slider");
    // The slider is expected to start at 2, the interval read back with a default of 2 below.
    ASSERT_EQ(slider->property("value").toInt(), 2);
    QQuickItem *handle = slider->property("handle").value<QQuickItem *>();
    // The press starts at the centre of the handle, mapped to scene coordinates.
    const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    // The target is 30 px to the left of the slider's left edge, so the drag overshoots the track
    // and the value ends at its lowest, 0.
    const QPoint to = slider->mapToScene(QPointF(-30, slider->height() / 2)).toPoint();
    QTest::mousePress(settings->window(), Qt::LeftButton, Qt::NoModifier, from);
    // Five moves with a 20 ms delay each make a real drag. Step 1 lands one fifth of the way from
    // the handle to the target.
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(settings->window(), from + (to - from) * step / 5, 20);
    QTest::mouseRelease(settings->window(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(slider->property("value").toInt(), 0);
    // The value has to reach both the stored key and the option's own getter.
    EXPECT_EQ(Settings()->getIntKey("storage.noActionAutoSaveInterval", 2), 0);
    EXPECT_EQ(Settings()->noActionAutoSaveInterval(), 0);
}

TEST_F(SettingWindowTest, AThemeRowStoresTheNameAndTellsTheExtensions)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(select("SettingRightTheme", "setting_theme"));
    EXPECT_TRUE(settings->find("theme_row_theme_white")->property("checked").toBool());
    // Events are cleared so that the check below sees only what this click sent.
    app.clearEvents();
    ASSERT_TRUE(settings->click("theme_row_theme_black"));
    EXPECT_EQ(AppManager::GetInstance()->GetSettingStore()->get("theme.name"), "theme_black");
    // Extensions are told the switch through the event "theme.switch=theme_black".
    EXPECT_TRUE(app.events().contains("theme.switch=theme_black")) << app.events().join(' ').toStdString();
    // The rows are exclusive: checking black unchecks white.
    EXPECT_TRUE(settings->find("theme_row_theme_black")->property("checked").toBool());
    EXPECT_FALSE(settings->find("theme_row_theme_white")->property("checked").toBool());
}

TEST_F(SettingWindowTest, EnglishSwitchesTheLeftColumnAtOnceAndChineseBack)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(select("SettingRightLanguage", "setting_language"));
    // A missing item gives an empty title, so the waits simply keep polling.
    auto title = [this](const char *file) {
        QQuickItem *item = settings->find("setting_item_" + QString(file));
        return item ? item->property("title").toString() : QString();
    };
    ASSERT_TRUE(settings->click("language_row_english"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return title("SettingRightMyAccount") == "My Account"; }, 10000));
    EXPECT_EQ(title("SettingRightStorage"), "Data Safe");
    EXPECT_EQ(title("SettingRightWindowsSetting"), "Windows Settings");
    // The logout item's label is read from its text child.
    EXPECT_EQ(ItemText(settings->find("setting_item_logout")->findChild<QQuickItem *>("setting_left_item_text")), "Log Out");
    // The heading of the open page switches language together with the left column.
    EXPECT_EQ(ItemText(settings->find("setting_page_heading")), "Language");
    QTest::qWait(200);
    settings->screenshot("settings_language_english");
    ASSERT_TRUE(settings->click("language_row_chinese"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return title("SettingRightMyAccount") == "我的账号"; }, 10000));
    EXPECT_EQ(title("SettingRightStorage"), "数据保存");
}

TEST_F(SettingWindowTest, TheUpdateLogShowsTheVersionNumberAsTyped)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Response versions;
    // The version number carries markup. The time is in milliseconds: 1600000000000 is 2020-09-13
    // 12:26 UTC, which stays within "2020-09-1" in any time zone.
    versions.body = R"({"code":0,"msg":[{"version_number":"<b>x</b>","time":1600000000000,)"
                    R"("version_content":"fixes <i>two</i> things"},{"version_number":"1.0.0","time":0,"version_content":"first"}]})";
    server.respond("/versions", versions);
    // The account API base points at the local server, so the page's request lands there.
    Settings()->setAccountApiBase(server.url(""));
    ASSERT_TRUE(open());
    ASSERT_TRUE(select("SettingRightUpdateLog", "setting_update_log"));
    // The wait is for the second entry's title, so both entries are built before checking.
    ASSERT_TRUE(QTest::qWaitFor([this] { return settings->find("update_log_title_1") != nullptr; }, 10000));
    // Exactly one request is made, and it carries the program's version 1.0.0 as its query.
    EXPECT_EQ(server.requestLines, QList<QByteArray> { "GET /versions?version=1.0.0 HTTP/1.1" });
    const QString title = ItemText(settings->find("update_log_title_0"));
    // The title is rich text: the number is escaped inside the coloured font tag, so "<b>x</b>" is
    // shown as typed.
    EXPECT_TRUE(title.contains("<font color=#49b482> &lt;b&gt;x&lt;/b&gt;</font>")) << title.toStdString();
    EXPECT_TRUE(title.contains("2020-09-1")) << title.toStdString();
    EXPECT_EQ(ItemText(settings->find("update_log_content_0")), "fixes <i>two</i> things");
    // The content is set to plain text format, so its tags are shown as characters.
    EXPECT_EQ(settings->find("update_log_content_0")->property("textFormat").toInt(), int(Qt::PlainText));
    QTest::qWait(200);
    settings->screenshot("settings_update_log");
}

TEST_F(SettingWindowTest, TheLogoutDialogCancelsOrSignsOutToTheLoginView)
{
    ASSERT_TRUE(open());
    QQmlApplicationEngine *engine = app.engine();
    // The dialog is looked up under the engine's first root object; with no roots the lambda gives
    // null and the wait keeps polling.
    auto dialog = [engine]() -> QObject * {
        const QList<QObject *> roots = engine->rootObjects();
        return roots.isEmpty() ? nullptr : roots.first()->findChild<QObject *>("logout_confirm_dialog");
    };
    ASSERT_TRUE(settings->click("setting_item_logout"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() != nullptr; }, 10000));
    // The QPointer turns null once the cancelled dialog is destroyed.
    QPointer<QObject> shown = dialog();
    {
        // The wrapper lives only in this block and is gone before the wait for destruction.
        ScreenWindow first(shown);
        EXPECT_EQ(first.window()->title(), "登出");
        QTest::qWait(200);
        first.screenshot("logout_dialog");
        ASSERT_TRUE(first.click("logout_cancel"));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 10000));
    // Cancelling keeps the same engine, and the settings window stays open.
    EXPECT_EQ(app.engine(), engine);
    EXPECT_TRUE(settings->window()->isVisible());

    ASSERT_TRUE(settings->click("setting_item_logout"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog() != nullptr; }, 10000));
    {
        ScreenWindow second(dialog());
        ASSERT_TRUE(second.click("logout_confirm"));
    }
    // A new engine shows the login view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.engine() != engine && app.loginView() != nullptr; }, 15000));
    // The login view must also reach its "login" phase.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.loginView()->property("phase").toString() == "login"; }, 10000));
}

} // namespace
} // namespace pennaro::test
