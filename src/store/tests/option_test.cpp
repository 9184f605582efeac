// The settings object on a real user database and real key-value stores in
// the test's private home.
#include <functional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "leveldbstore.h"
#include "logcapture.h"
#include "modeltestdb.h"
#include "option.h"
#include "optiontestfixture.h"
#include "settingstore.h"
#include "storetestutil.h"

namespace pennaro {
namespace {

TEST_F(OptionTest, AnswersDefaultsAndDropsPageWritesBeforeLoad)
{
    // No page is loaded yet, so each getter falls back to its built-in default. The later tests
    // compare against these values to mean "unset".
    EXPECT_EQ(option.markdownFontSize(), 14);
    EXPECT_FALSE(option.isCloseToTray());
    EXPECT_EQ(option.markdownFontFamily(), QString("Helvetica, 宋体"));
    EXPECT_EQ(option.markdownFontCodeFamily(), QString("Consolas"));
    EXPECT_EQ(option.noActionAutoSaveInterval(), 2);
    EXPECT_TRUE(option.isSaveNoSence());
    EXPECT_TRUE(option.isYoudao());
    EXPECT_TRUE(option.isChineseHighlight());
    EXPECT_FALSE(option.isChineseSpace());
    EXPECT_EQ(option.markdownLineHeight(), 10);

    // Before load() there is no page to write to. The setter and saveKey are dropped: the value
    // stays 14, no change signal is emitted, and the database record that SetUp cleared stays
    // empty.
    QSignalSpy changed(&option, &Option::markdownFontSizeChanged);
    option.setMarkdownFontSize(20);
    option.saveKey("storage.autoStart", "true");
    EXPECT_EQ(option.markdownFontSize(), 14);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(db.sent.empty());
}

TEST_F(OptionTest, LoadCreatesTheMissingSectionAndPageAndSyncsThem)
{
    // SetUp seeds no "configs" chapter, so load() has to create the chapter in the hidden course
    // and an "option" section inside it.
    option.load();
    ASSERT_NE(option.page(), nullptr);
    Chapter *configs = hidden->FindChapterByName("configs");
    ASSERT_NE(configs, nullptr);
    EXPECT_EQ(configs->FindSectionByName("option"), option.page());
    // The new page starts as an empty object. The page text is stored Base64 encoded, and
    // StoredPage decodes it.
    EXPECT_EQ(StoredPage(), QString("{}"));
    // Both the new chapter and the new page are sent to the database, and the page is sent last
    // with non-empty content.
    EXPECT_FALSE(db.SentFor("chapter", configs->GetId()).empty());
    EXPECT_FALSE(db.sent.back().content.isEmpty());
    EXPECT_EQ(db.sent.back().id, option.page()->GetId());
}

TEST_F(OptionTest, LoadRewritesThePageNormalisedAndAppliesTheLineHeight)
{
    LoadWith(R"({"markdown.line_height":"14","markdown.font_size":"18"})");
    // The seeded text is compact with line_height first. load() rewrites it with sorted keys and
    // four-space indents, so the stored text differs from what was seeded.
    EXPECT_EQ(StoredPage(),
        QString("{\n    \"markdown.font_size\": \"18\",\n    \"markdown.line_height\": \"14\"\n}"));
    EXPECT_EQ(option.markdownFontSize(), 18);
    // The line height read at load goes through the applyLineHeight hook that SetUp installed.
    EXPECT_EQ(applied_line_height, 14);
    // Exactly one page write happens during load: the normalising rewrite.
    EXPECT_EQ(SentPages(), 1u);
}

TEST_F(OptionTest, SaveBoolKeyWritesOneIndentedMember)
{
    LoadWith("");
    option.saveBoolKey("storage.switchNoteAutoSave", false);
    EXPECT_EQ(StoredPage(), QString("{\n    \"storage.switchNoteAutoSave\": \"false\"\n}"));
    EXPECT_EQ(option.page()->GetContent(), StoredPage());
    // isSaveNoSence defaulted to true before load, yet it turns false here, so it reads the same
    // key as isSwitchNoteAutoSave.
    EXPECT_FALSE(option.isSwitchNoteAutoSave());
    EXPECT_FALSE(option.isSaveNoSence());
    EXPECT_EQ(SentPages(), 2u); // load, then the write
}

TEST_F(OptionTest, WritesKeysInByteOrderWithTextUnescaped)
{
    LoadWith("");
    option.saveKey("中文", "宋体");
    option.saveKey("storage.autoStart", "true");
    option.saveKey("ä", "ü");
    // saveIntKey stores the number as the string "16", not as a JSON number.
    option.saveIntKey("markdown.font_size", 16);
    option.saveKey("q", "say \"hi\"\n\t\x01/");
    option.saveKey("Zeta", "末");
    // json.dumps(obj, indent=4, sort_keys=True, ensure_ascii=False)
    EXPECT_EQ(StoredPage(),
        QString(
            "{\n    \"Zeta\": \"末\",\n    \"markdown.font_size\": \"16\",\n"
            "    \"q\": \"say \\\"hi\\\"\\n\\t\\u0001/\",\n    \"storage.autoStart\": \"true\",\n"
            "    \"ä\": \"ü\",\n    \"中文\": \"宋体\"\n}"));
    // getKey returns the value unescaped, exactly as it was saved.
    EXPECT_EQ(option.getKey("q"), QString("say \"hi\"\n\t\x01/"));
}

// Python's serialisation of the object that the (key, value) pairs make,
// later pairs replacing earlier ones.
QString PythonDump(const QJsonArray &pairs)
{
    // Python's json module is the reference the page text must match byte for byte.
    QProcess python;
    python.start("python3",
        { "-c",
            "import json, sys\n"
            "obj = dict(json.load(sys.stdin))\n"
            "sys.stdout.buffer.write(json.dumps(obj, indent=4, sort_keys=True, "
            "ensure_ascii=False).encode('utf-8'))\n" });
    // The pairs go to stdin as a JSON array of two-element arrays. dict() turns that into an
    // object, and the last value for a repeated key wins.
    python.write(QJsonDocument(pairs).toJson());
    // Closing stdin gives json.load its end of input. Without it the child waits until the
    // timeout.
    python.closeWriteChannel();
    // On failure the function returns an error text that no page can equal, so the comparison
    // fails and shows Python's stderr.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return "python3 failed: " + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput());
}

TEST_F(OptionTest, PageTextMatchesPythonsSortedUnescapedJson)
{
    LoadWith("");
    // With nothing written yet, the page must be the same "{}" that Python produces for an empty
    // object.
    EXPECT_EQ(StoredPage(), PythonDump({}));
    // Code point (UTF-8 byte) order differs from UTF-16 order between U+FF5E
    // and a character outside the BMP.
    const std::vector<std::pair<QString, QString>> pairs { { "中文", "宋体" },
        { "storage.autoStart", "true" }, { "\uff5e", "～" }, { "😀", "emoji 😀" }, { "ä", "ü" },
        { "q", "say \"hi\"\n\t\x01/\\ \x7f \u2028" }, { "Zeta", "末" }, { "", "empty key" },
        { "a b", "" }, { "storage.autoStart", "false" } };
    QJsonArray written;
    // The list covers an empty key, an empty value, and a repeated key whose second write replaces
    // the first.
    for (const auto &[key, value] : pairs) {
        option.saveKey(key, value);
        written.append(QJsonArray { key, value });
        // The comparison runs after every write, so each intermediate page must match, not only
        // the final one.
        EXPECT_EQ(StoredPage(), PythonDump(written)) << key.toStdString();
    }
    // Characters outside the BMP survive both as key and as value.
    EXPECT_EQ(option.getKey("😀"), QString("emoji 😀"));
}

TEST_F(OptionTest, ReadersOnStoredTexts)
{
    LoadWith(R"({"t":"True","one":"1","empty":"","abc":"abc","n":"-7","big":"99999999999",)"
             R"("num":16,"yes":true,"null":null,"obj":{"a":"true"},"arr":["1"]})");
    // Expected results of the three readers for one stored key, each default given by the field
    // name.
    struct Case
    {
        const char *key;
        bool as_bool_default_true;
        bool as_bool_default_false;
        int as_int_default_5;
    };
    // An empty string counts as missing and yields the default. Any other string that is not
    // exactly "true" reads false for bools, even "True" or "1". Integers that do not parse, or
    // that exceed int like 99999999999, read 0 rather than the default.
    const std::vector<Case> cases { { "t", false, false, 0 }, { "one", false, false, 1 },
        { "empty", true, false, 5 }, { "abc", false, false, 0 }, { "n", false, false, -7 },
        { "big", false, false, 0 }, { "missing", true, false, 5 },
        // Members that are not strings read as missing.
        { "num", true, false, 5 }, { "yes", true, false, 5 }, { "null", true, false, 5 },
        { "obj", true, false, 5 }, { "arr", true, false, 5 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(option.getBoolKey(c.key, true), c.as_bool_default_true);
        EXPECT_EQ(option.getBoolKey(c.key, false), c.as_bool_default_false);
        EXPECT_EQ(option.getIntKey(c.key, 5), c.as_int_default_5);
    }
    // getStringKey also treats an empty string as missing.
    EXPECT_EQ(option.getStringKey("empty", "dflt"), QString("dflt"));
    EXPECT_EQ(option.getStringKey("abc", "dflt"), QString("abc"));
}

// The idle save's interval comes from the synced page: any number another
// device wrote gives an interval the settings screen offers, never one whose
// milliseconds overflow into a timer that fires at once or never.
TEST_F(OptionTest, IdleSaveIntervalStaysInTheOfferedRange)
{
    // The empty text gives the default of 2, anything above 120 clamps to 120, and negative or
    // non-numeric text gives 0. 2147484 is the smallest count whose milliseconds, 2147484000,
    // exceed 2147483647, and 4294968 the smallest whose milliseconds pass 4294967296.
    const struct
    {
        const char *stored;
        int seconds;
    } cases[] = { { "", 2 }, { "0", 0 }, { "7", 7 }, { "120", 120 }, { "121", 120 }, { "2147484", 120 },
        { "4294968", 120 }, { "2147483647", 120 }, { "99999999999", 120 }, { "-1", 0 },
        { "-2147483648", 0 }, { "abc", 0 } };
    LoadWith("{}");
    for (const auto &c : cases) {
        // The page is edited directly without another load. The getter picks up each new text, so
        // it reads the page's current content on every call.
        option.page()->SetContent(QString(R"({"storage.noActionAutoSaveInterval":"%1"})").arg(c.stored));
        EXPECT_EQ(option.noActionAutoSaveInterval(), c.seconds) << c.stored;
    }
}

TEST_F(OptionTest, MembersThatAreNotStringsReadAsMissing)
{
    // Each of these keys holds a number, bool, null, object or array instead of a string.
    LoadWith(R"({"markdown.font_size":16,"markdown.youdao":false,)"
             R"("markdown.chinese.space":null,"markdown.font_code_family":{"a":"b"},)"
             R"("markdown.font_english_family":["Arial"]})");
    test::LogCapture log;
    EXPECT_EQ(option.markdownFontSize(), 14);
    EXPECT_TRUE(option.isYoudao());
    EXPECT_FALSE(option.isChineseSpace());
    EXPECT_EQ(option.markdownFontCodeFamily(), QString("Consolas"));
    EXPECT_EQ(option.markdownFontFamily(), QString("Helvetica, 宋体"));
    // The fallback is logged and names the offending key.
    EXPECT_TRUE(log.contains("\"markdown.font_size\" is not a string"));

    // Writing another key keeps them as they are.
    option.saveKey("k", "v");
    // saveKey leaves the other members untouched, so font_size is still the number 16, not a
    // string.
    EXPECT_TRUE(StoredPage().contains("\"markdown.font_size\": 16"));
}

TEST_F(OptionTest, APageThatIsNotAnObjectIsKeptAsideAndReplaced)
{
    // The three texts are a parse error, a JSON array and a JSON string: none of them is an
    // object.
    for (const QString &text : { QString("not json {"), QString("[1, 2]"), QString("\"text\"") }) {
        SCOPED_TRACE(text.toStdString());
        // On the first pass no page exists yet, so one is seeded. Later passes reuse the page that
        // the previous load() replaced.
        Section *page = option.page() ? option.page() : SeedPage(text);
        page->SetContent(text);
        test::LogCapture log;
        // A page that is not an object reads as defaults even before load() deals with it.
        EXPECT_EQ(option.markdownFontSize(), 14);
        option.load();
        // load() logs that the text was kept aside and replaces the page with an empty object.
        EXPECT_TRUE(log.contains("kept aside"));
        EXPECT_EQ(StoredPage(), QString("{}"));
        const auto kept = storetest::StoredKeys("option.rejected:");
        ASSERT_FALSE(kept.empty());
        bool found = false;
        // Keys from earlier passes share the prefix, so every kept value is searched for this
        // pass's text.
        for (const std::string &key : kept)
            found |= test::StoreTestSession::Get().userStore()->get(key.c_str())
                == text.toStdString();
        EXPECT_TRUE(found);
    }
    // Rejected one after another, usually within one millisecond: each kept.
    EXPECT_EQ(storetest::StoredKeys("option.rejected:").size(), 3u);
    // After the replacement, writes go through again.
    option.setMarkdownFontSize(20);
    EXPECT_EQ(option.markdownFontSize(), 20);
}

TEST_F(OptionTest, APageThatTurnsBadAfterLoadIsReplacedOnTheNextWrite)
{
    LoadWith("{}");
    // The one hook set here returns true. isCloseToTray needs a system tray to read true, as the
    // later tray test shows.
    option.setHooks({ {}, {}, {}, {}, [] { return true; }, {} });
    option.page()->SetContent("garbage");
    // A page that became unreadable after load still answers with defaults.
    EXPECT_FALSE(option.isAutoStart());
    // The write discards the bad text and produces a page holding only the new key.
    option.saveBoolKey("win32.closeToTray", true);
    EXPECT_EQ(StoredPage(), QString("{\n    \"win32.closeToTray\": \"true\"\n}"));
    EXPECT_TRUE(option.isCloseToTray());
}

TEST_F(OptionTest, WithoutAUserStoreABadPageIsLeftAsItIs)
{
    LoadWith("{}");
    option.page()->SetContent("garbage");
    // Without a user store the bad text cannot be kept aside, so the write below leaves it in
    // place.
    storetest::SignOut();
    option.saveKey("k", "v");
    EXPECT_EQ(option.page()->GetContent(), QString("garbage"));
    // Signing back in matches the state TearDown expects to sign out of.
    storetest::SignIn(7);
}

TEST_F(OptionTest, CloseToTrayIsHonouredOnlyWithASystemTray)
{
    LoadWith("{}");
    bool tray = false;
    option.setIsCloseToTray(true);
    // The value is stored even though the getter reports false without a tray.
    EXPECT_EQ(option.getKey("win32.closeToTray"), QString("true"));
    EXPECT_FALSE(option.isCloseToTray()); // no hook: no tray

    OptionHooks hooks;
    hooks.systemTrayAvailable = [&] { return tray; };
    option.setHooks(hooks);
    EXPECT_FALSE(option.isCloseToTray());
    tray = true;
    EXPECT_TRUE(option.isCloseToTray());
    // Only the exact text "true" counts, so "True" reads false even with a tray.
    option.saveKey("win32.closeToTray", "True");
    EXPECT_FALSE(option.isCloseToTray());
    option.setIsCloseToTray(false);
    EXPECT_FALSE(option.isCloseToTray());
}

// One compare-then-write setter under test: its key, a call that sets the default value, a call
// that sets a new one, the expected stored text, and its change signal.
struct CompareSetter
{
    const char *key;
    std::function<void(Option &)> set_current;
    std::function<void(Option &)> set_new;
    const char *new_text;
    void (Option::*signal)();
};

TEST_F(OptionTest, CompareThenWriteSettersWriteAndSignalOnlyOnChange)
{
    const std::vector<CompareSetter> setters {
        { "markdown.font_size", [](Option &o) { o.setMarkdownFontSize(14); },
            [](Option &o) { o.setMarkdownFontSize(16); }, "16", &Option::markdownFontSizeChanged },
        { "markdown.line_height", [](Option &o) { o.setMarkdownLineHeight(10); },
            [](Option &o) { o.setMarkdownLineHeight(12); }, "12",
            &Option::markdownLineHeightChanged },
        { "markdown.code_line_height", [](Option &o) { o.setMarkdownCodeLineHeight(10); },
            [](Option &o) { o.setMarkdownCodeLineHeight(12); }, "12",
            &Option::markdownCodeLineHeightChanged },
        { "markdown.chinese.highlight", [](Option &o) { o.setIsChineseHighlight(true); },
            [](Option &o) { o.setIsChineseHighlight(false); }, "false",
            &Option::isChineseHighlightChanged },
        { "markdown.chinese.space", [](Option &o) { o.setIsChineseSpace(false); },
            [](Option &o) { o.setIsChineseSpace(true); }, "true", &Option::isChineseSpaceChanged },
        { "markdown.youdao", [](Option &o) { o.setIsYoudao(true); },
            [](Option &o) { o.setIsYoudao(false); }, "false", &Option::isYoudaoChanged },
        { "markdown.font_chinese_family", [](Option &o) { o.setMarkdownFontChineseFamily("宋体"); },
            [](Option &o) { o.setMarkdownFontChineseFamily("黑体"); }, "黑体",
            &Option::markdownFontChineseFamilyChanged },
        { "markdown.font_english_family",
            [](Option &o) { o.setMarkdownFontEnglishFamily("Helvetica"); },
            [](Option &o) { o.setMarkdownFontEnglishFamily("Arial"); }, "Arial",
            &Option::markdownFontEnglishFamilyChanged },
        { "markdown.font_code_family", [](Option &o) { o.setMarkdownFontCodeFamily("Consolas"); },
            [](Option &o) { o.setMarkdownFontCodeFamily("Mono"); }, "Mono",
            &Option::markdownFontCodeFamilyChanged },
    };
    LoadWith("{}");
    for (const CompareSetter &s : setters) {
        SCOPED_TRACE(s.key);
        // Resetting to "{}" each round makes the expected page hold only this setter's key.
        // Setting the content directly sends nothing, and the send count is taken only after the
        // reset.
        option.page()->SetContent("{}");
        QSignalSpy spy(&option, s.signal);
        const size_t sent = SentPages();
        // Setting the value the page already yields, here the default, writes nothing, sends
        // nothing and emits no signal.
        s.set_current(option);
        EXPECT_EQ(option.page()->GetContent(), QString("{}"));
        EXPECT_EQ(SentPages(), sent);
        EXPECT_EQ(spy.count(), 0);

        s.set_new(option);
        EXPECT_EQ(option.page()->GetContent(),
            QString("{\n    \"%1\": \"%2\"\n}").arg(s.key, QString::fromUtf8(s.new_text)));
        EXPECT_EQ(StoredPage(), option.page()->GetContent());
        EXPECT_EQ(SentPages(), sent + 1);
        // The youdao and code-family setters write the page but do not emit their change signals.
        const bool emits = s.signal != &Option::isYoudaoChanged
            && s.signal != &Option::markdownFontCodeFamilyChanged;
        EXPECT_EQ(spy.count(), emits ? 1 : 0);

        // Repeating the same new value changes nothing: no second send and no second signal.
        s.set_new(option);
        EXPECT_EQ(SentPages(), sent + 1);
        EXPECT_EQ(spy.count(), emits ? 1 : 0);
    }
    // The last line height passed to the hook is the 12 given by setMarkdownLineHeight.
    EXPECT_EQ(applied_line_height, 12);
}

TEST_F(OptionTest, FamilySettersJoinTheFamilyAndRefuseEmptyNames)
{
    LoadWith("{}");
    QSignalSpy family(&option, &Option::markdownFontFamilyChanged);
    option.setMarkdownFontEnglishFamily("Arial");
    option.setMarkdownFontChineseFamily("黑体");
    option.setMarkdownFontCodeFamily("Mono");
    // Only the English and Chinese setters emit markdownFontFamilyChanged, which gives 2. The code
    // family setter does not.
    EXPECT_EQ(family.count(), 2);
    // The family is the English name and the Chinese name joined by ", ".
    EXPECT_EQ(option.markdownFontFamily(), QString("Arial, 黑体"));

    test::LogCapture log;
    // Empty names are logged under the setter's name and ignored, leaving values and signal counts
    // as they were.
    option.setMarkdownFontChineseFamily("");
    option.setMarkdownFontEnglishFamily("");
    option.setMarkdownFontCodeFamily("");
    EXPECT_TRUE(log.contains("[Option]setMarkdownFontChineseFamily empty font family"));
    EXPECT_TRUE(log.contains("[Option]setMarkdownFontEnglishFamily empty font family"));
    EXPECT_TRUE(log.contains("[Option]setMarkdownFontCodeFamily empty font family"));
    EXPECT_EQ(option.markdownFontFamily(), QString("Arial, 黑体"));
    EXPECT_EQ(option.markdownFontCodeFamily(), QString("Mono"));
    EXPECT_EQ(family.count(), 2);
}

TEST_F(OptionTest, EditorHooksRunOnlyWhenTheSettingChanges)
{
    LoadWith("{}");
    std::vector<bool> highlights;
    int reloads = 0;
    OptionHooks hooks = LineHeightHooks();
    hooks.applyChineseHighlight = [&](bool on) { highlights.push_back(on); };
    hooks.reloadEditor = [&] { ++reloads; };
    option.setHooks(hooks);
    // true is already the default, so only the change to false reaches applyChineseHighlight.
    option.setIsChineseHighlight(true);
    option.setIsChineseHighlight(false);
    // 10 is the default line height, so only 15 counts as a change. Across both real changes the
    // editor reloads once.
    option.setMarkdownLineHeight(10);
    option.setMarkdownLineHeight(15);
    EXPECT_EQ(highlights, std::vector<bool> { false });
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(applied_line_height, 15);
}

TEST_F(OptionTest, AutoStartIsStoredOnlyWhenItReadsBack)
{
    LoadWith("{}");
    ScriptEventCapture capture;
    const QStringList &events = capture.events;
    bool entry = false;
    OptionHooks hooks;
    // The set hook never updates `entry`, so the read-back stays false.
    hooks.setLaunchAtLogin = [&](bool) {}; // the entry cannot be written
    hooks.launchAtLogin = [&] { return entry; };
    option.setHooks(hooks);

    // The value does not read back, so the page stays unwritten and one error event is raised
    // instead.
    option.setIsAutoStart(true);
    EXPECT_EQ(option.page()->GetContent(), QString("{}"));
    EXPECT_EQ(events, QStringList { "message.error=option.setAutoStart" });

    // Now the hook records the value, the read-back agrees, and the setting is stored without a
    // further error event.
    hooks.setLaunchAtLogin = [&](bool on) { entry = on; };
    option.setHooks(hooks);
    option.setIsAutoStart(true);
    EXPECT_TRUE(option.isAutoStart());
    EXPECT_EQ(events.size(), 1);
}

TEST_F(OptionTest, MachineLocalSettingsLiveInTheSettingsStore)
{
    SettingStore *settings = test::StoreTestSession::Get().settings();
    // Deleting the key exposes the default theme name.
    settings->del("theme.name");
    EXPECT_EQ(option.themeName(), QString("theme_white"));
    option.setThemeName("theme_dark");
    EXPECT_EQ(settings->get("theme.name"), QString("theme_dark"));
    option.setIsLaunchMinimal(true);
    // The bool is stored as "1" in the settings store.
    EXPECT_EQ(settings->get("isLaunchMinimal"), QString("1"));
    EXPECT_TRUE(option.isLaunchMinimal());
    option.setIsLaunchMinimal(false);
    EXPECT_FALSE(option.isLaunchMinimal());
    settings->del("account.api_base");
    // With no stored value the API base is empty.
    EXPECT_EQ(option.accountApiBase(), QString());
    option.setAccountApiBase("http://127.0.0.1:8080");
    EXPECT_EQ(settings->get("account.api_base"), QString("http://127.0.0.1:8080"));
    EXPECT_EQ(option.accountApiBase(), QString("http://127.0.0.1:8080"));

    EXPECT_FALSE(option.isVersionIgnored("1.2.3"));
    // Ignored versions live in the same settings store, keyed by the version text.
    option.ignoreVersion("1.2.3");
    EXPECT_TRUE(option.isVersionIgnored("1.2.3"));
    EXPECT_FALSE(option.isVersionIgnored("1.2.4"));
    // A version text from the network never overwrites a setting.
    option.ignoreVersion("theme.name");
    EXPECT_EQ(option.themeName(), QString("theme_dark"));
    // None of these settings reached the synced page or any other database record.
    EXPECT_TRUE(db.sent.empty());
}

} // namespace
} // namespace pennaro
