/*
 * Tests stone::Language against a fake settings store: switching installs the English or Chinese
 * catalogue into the application, stores the choice, and refuses unknown names with a logged
 * error. Translations are checked through QCoreApplication::translate, so each check sees whatever
 * translator the last switch left installed, and a QML engine is retranslated through the settings
 * hook. A table of per-screen source and English texts is matched against the English catalogue,
 * and again against the sources themselves after switching back. The locale rule is checked
 * directly and, for an empty stored choice, in a child process started under a chosen LANG.
 */
#include <gtest/gtest.h>

#include "language.h"
#include "logcapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

// The global settings store as far as the language is concerned.
struct FakeSettings
{
    // The stored choice; empty until a test or the language writes one.
    QString value;
    // Counts setter calls, so a test can prove that a refused language stored nothing.
    int writes = 0;

    // The getter and setter capture this, so the store must outlive any Language built from these
    // settings.
    stone::LanguageSettings Settings()
    {
        return { [this] { return value; },
            [this](const QString &v) {
                value = v;
                ++writes;
            },
            {} };
    }
};

// The login view's button: "Login" in English.
QString TranslateSignIn()
{
    // Same context and source as the table's LoginWindowLoader row, so this returns "Login" only
    // while the English catalogue is installed, and the source otherwise.
    return QCoreApplication::translate("LoginWindowLoader", "登录");
}

// The English table: per screen (the QML file's base name, which is the
// translation context), source text and English text.
struct EnglishRow
{
    const char *context;
    const char *source;
    const char *english;
};

// Four numbered paragraphs, Chinese and English in turn, separated by blank lines, form one source
// text.
const char kThemeSample[] = "1. 不但如此，就是在患难中，也是欢欢喜喜的。因为知道患难生忍耐，忍耐生老练，老练生盼望。\n\n"
                            "2. Not only so,but in the midst of trouble,and with joy.Because we know that suffering "
                            "produces endurance,patience,character,sophisticated born hope。\n\n"
                            "3. 我决定永远不要有任何偏见，事实指向哪里，我就会乖乖地跟到哪里。\n\n"
                            "4. I decided to never to have any prejudice, facts point to where, where I would "
                            "obediently follow.";
// Only the two English paragraphs of the sample, renumbered 1 and 2; the whole multi-line text is
// a single catalogue entry.
const char kThemeSampleEnglish[] = "1. Not only so,but in the midst of trouble,and with joy.Because we know that "
                                   "suffering produces endurance,patience,character,sophisticated born hope。\n\n"
                                   "2. I decided to never to have any prejudice, facts point to where, where I "
                                   "would obediently follow.";

// The same source can map differently per context: "请输入手机号" is "Please input phone number" under
// LoginWindowLoader but "Please input the phone number" under LoginWithSms.
const EnglishRow kEnglishTable[] = {
    { "BaseCheckBox", "CheckBox", "CheckBox" },
    { "BaseWindow", "Pennaro", "Pennaro" },
    { "BaseNativeWindow", "Pennaro", "Pennaro" },
    { "Chapter", "添加分区", "Add section" },
    { "Chapter", "添加笔记本", "Add notebook" },
    { "CourseList", "删除笔记本", "Delete Notebook" },
    { "ListRowMenu", "重命名", "Rename" },
    { "ChapterList", "删除分区", "Delete Section" },
    { "Section", "搜索", "Search" },
    { "Section", "添加页面", "Add page" },
    { "SectionList", "删除页面", "Delete page" },
    { "EditorContextMenu", "剪切", "Cut" },
    { "EditorContextMenu", "复制", "Copy" },
    { "EditorContextMenu", "复制Markdown", "Copy as markdown" },
    { "EditorContextMenu", "粘贴", "Paste" },
    { "LoginWindowLoader", "Hello,Friend", "Hello,Friend" },
    { "LoginWindowLoader", "和我们一起开始旅程吧", "Take a tour with us" },
    { "LoginWindowLoader", "密码", "Password" },
    { "LoginWindowLoader", "很高兴再次见到您！", "Nice to meet you!" },
    { "LoginWindowLoader", "忘记密码？验证码登录", "Forget Password?Login with code" },
    { "LoginWindowLoader", "手机号", "Phone" },
    { "LoginWindowLoader", "欢迎回来！", "Welcome back!" },
    { "LoginWindowLoader", "注册", "Register" },
    { "LoginWindowLoader", "登录", "Login" },
    { "LoginWindowLoader", "请输入密码", "Please input the password" },
    { "LoginWindowLoader", "请输入手机号", "Please input phone number" },
    { "LoginWithSms", "60秒", "60s" },
    { "LoginWithSms", "修改密码失败，请检查手机号或者验证码是否正确",
        "Failed to change password, please check phone number or password" },
    { "LoginWithSms", "修改密码，验证码登录", "Change password, Login with code" },
    { "LoginWithSms", "发送成功", "Send successfully" },
    { "LoginWithSms", "发送验证码", "Send SMS" },
    { "LoginWithSms", "已发送", "Already Send" },
    { "LoginWithSms", "手机号", "Phone" },
    { "LoginWithSms", "手机号不正确", "Wrong phone number" },
    { "LoginWithSms", "新的密码", "New password" },
    { "LoginWithSms", "秒", "s" },
    { "accountapi", "获取验证码失败", "Failed to get code" },
    { "accountapi", "请求验证码太频繁，请稍后重试", "Too frequently,please try again later" },
    { "LoginWithSms", "请输入手机号", "Please input the phone number" },
    { "LoginWithSms", "请输入新的密码", "Please input new password" },
    { "LoginWithSms", "请输入验证码", "Please input code" },
    { "LoginWithSms", "输入验证码", "Input the code" },
    { "LoginWithSms", "返回", "Back" },
    { "LoginWithSms", "验证码登录", "Code" },
    { "LoginCreateAccount", "创建", "Create Account" },
    { "LoginCreateAccount", "创建一个账号", "Create an account" },
    { "LoginCreateAccount", "密码", "Password" },
    { "LoginCreateAccount", "手机号", "Phone" },
    { "LoginCreateAccount", "昵称", "Nickname" },
    { "LoginCreateAccount", "显示", "Show" },
    { "LoginCreateAccount", "验证码", "Code" },
    { "LoadingTcpSync", "0%", "0%" },
    { "LoadingTcpSync", "正在同步数据", "Data synchronizing" },
    { "LoadingCheckVersion", "下次更新", "Update later" },
    { "LoadingCheckVersion", "下载更新", "Download" },
    { "LoadingCheckVersion", "正在下载0%", "Downloading 0%" },
    { "LoadingCheckVersion", "正在启动", "Launching" },
    { "LoadingCheckVersion", "正在检测更新", "Checking update" },
    { "LoadingCheckVersion", "跳过该版本", "Skip this version" },
    { "SectionSnapshot", "历史快照", "History snapshot" },
    { "SectionSnapshot", "保存时间 <b>", "Save time <b>" },
    { "SectionSnapshot", "恢复", "Restore" },
    { "SectionSnapshot", "手动", "Manual" },
    { "SectionSnapshot", "查看", "Check" },
    { "SectionSnapshot", "自动", "Auto" },
    { "SectionSnapPreview", "历史快照", "History snapshot" },
    { "SectionSnapPreview", "复制", "Copy" },
    { "SettingWindow", "Windows设置", "Windows Settings" },
    { "SettingWindow", "外观", "Appearance" },
    { "SettingWindow", "快捷键", "Keybinds" },
    { "SettingWindow", "我的账号", "My Account" },
    { "SettingWindow", "数据保存", "Data Safe" },
    { "SettingWindow", "更新日志", "Change Log" },
    { "SettingWindow", "登出", "Log Out" },
    { "SettingWindow", "语言", "Language" },
    { "SettingRightLanguage", "语言", "Language" },
    { "SettingRightLanguage", "选择一种语言", "Select a language" },
    { "SettingRightTheme", kThemeSample, kThemeSampleEnglish },
};

} // namespace

TEST(Language, BothCataloguesLoad)
{
    // Each name gets its own translator, which goes out of scope after the check, so nothing is
    // installed into the application here.
    for (const char *name : { ":/resources/Chinese.qm", ":/resources/English.qm" }) {
        QTranslator translator;
        EXPECT_TRUE(translator.load(name)) << name;
    }
}

TEST(Language, SwitchingInstallsTheCatalogueAndStoresTheChoice)
{
    FakeSettings store;
    stone::Language language(store.Settings());
    // A fresh Language reports an empty choice until something is set or init runs.
    EXPECT_EQ(language.getLanguage(), "");

    language.setLanguage("english");
    EXPECT_EQ(language.getLanguage(), "english");
    EXPECT_EQ(store.value, "english");
    // The switch installed the English catalogue application-wide, and the free translate call now
    // uses it.
    EXPECT_EQ(TranslateSignIn(), "Login");

    language.setLanguage("chinese");
    EXPECT_EQ(language.getLanguage(), "chinese");
    EXPECT_EQ(store.value, "chinese");
    // The source comes back: the English translator is no longer consulted, and the Chinese
    // catalogue holds no entries (see the table test).
    EXPECT_EQ(TranslateSignIn(), QString::fromUtf8("登录"));
}

TEST(Language, UnknownLanguageChangesNothing)
{
    FakeSettings store;
    stone::Language language(store.Settings());
    language.setLanguage("english");
    // Taken after the valid switch, so only writes made by the refused names could change it.
    const int writes = store.writes;

    pennaro::test::LogCapture capture;
    // Names are matched case-sensitively, so "English" is refused just like "french" and the empty
    // name.
    for (const char *type : { "french", "English", "" })
        language.setLanguage(type);
    // Exactly one error line per refused name.
    EXPECT_EQ(capture.count("error load language:"), 3);
    EXPECT_TRUE(capture.contains("error load language: \"french\""));
    EXPECT_EQ(language.getLanguage(), "english");
    EXPECT_EQ(store.writes, writes);
    // The English catalogue from the earlier switch stays installed.
    EXPECT_EQ(TranslateSignIn(), "Login");
}

TEST(Language, SwitchingRetranslatesTheQmlEngine)
{
    QTemporaryDir dir;
    // qsTr's context is the QML file's base name.
    const QString path = dir.filePath("LoginWindowLoader.qml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQml 2.15\nQtObject { property string label: qsTr(\"登录\") }\n");
    file.close();

    QQmlApplicationEngine engine;
    engine.load(QUrl::fromLocalFile(path));
    // A load error leaves no root object, which stops the test here.
    ASSERT_EQ(engine.rootObjects().size(), 1);
    QObject *root = engine.rootObjects().first();

    FakeSettings store;
    stone::LanguageSettings settings = store.Settings();
    // The hook captures the engine by reference; the engine is declared first, so it is destroyed
    // after the Language.
    settings.retranslate = [&engine] { engine.retranslate(); };
    stone::Language language(std::move(settings));
    language.setLanguage("english");
    // The bound label changes only after the engine re-evaluates its qsTr bindings, which the hook
    // triggers.
    EXPECT_EQ(root->property("label").toString(), "Login");
    language.setLanguage("chinese");
    EXPECT_EQ(root->property("label").toString(), QString::fromUtf8("登录"));
}

TEST(Language, TheEnglishCatalogueAnswersEveryRowOfTheTable)
{
    QTranslator english;
    ASSERT_TRUE(english.load(":/resources/English.qm"));
    // A failing row is reported with its context and source, and the loop carries on to the next
    // row.
    for (const EnglishRow &row : kEnglishTable) {
        EXPECT_EQ(english.translate(row.context, row.source), QString::fromUtf8(row.english))
            << row.context << " " << row.source;
    }
    // The Chinese catalogue answers nothing: the screens show their sources.
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(":/resources/Chinese.qm"));
    // isEmpty means the catalogue has no entries, so with Chinese installed every lookup falls
    // back to its source.
    EXPECT_TRUE(chinese.isEmpty());
}

TEST(Language, AMarkedTextWithoutAnEntryShowsItsSourceAndChineseComesBack)
{
    FakeSettings store;
    stone::Language language(store.Settings());
    language.setLanguage("english");
    // None of these pairs has an English entry: "复制" is listed under EditorContextMenu and
    // SectionSnapPreview but not under BaseMenuItem, and NoSuchScreen is no context at all.
    const struct
    {
        const char *context;
        const char *source;
    } untranslated[] = {
        { "BaseMenuItem", "复制" },
        { "SettingRightWindowsSetting", "开机启动Pennaro" },
        { "LoginWindowLoader", "离线登录" },
        { "NoSuchScreen", "登录" },
    };
    for (const auto &text : untranslated) {
        EXPECT_EQ(QCoreApplication::translate(text.context, text.source), QString::fromUtf8(text.source))
            << text.context;
    }
    // A listed pair still translates, which shows the fallbacks above do not come from English
    // being off.
    EXPECT_EQ(QCoreApplication::translate("LoginWithSms", "请输入手机号"), "Please input the phone number");

    language.setLanguage("chinese");
    // After the switch back, every row answers with its source, the multi-line theme sample
    // included.
    for (const EnglishRow &row : kEnglishTable) {
        EXPECT_EQ(QCoreApplication::translate(row.context, row.source), QString::fromUtf8(row.source))
            << row.context << " " << row.source;
    }
}

TEST(Language, StoredChoiceWins)
{
    FakeSettings store;
    store.value = "english";
    stone::Language language(store.Settings());
    // init keeps a non-empty stored value instead of consulting the locale.
    language.init();
    EXPECT_EQ(language.getLanguage(), "english");
}

TEST(Language, LocaleChoice)
{
    // Both Chinese territories tried give chinese; the other locales tried give english.
    EXPECT_EQ(stone::Language::LanguageForLocale(QLocale("zh_CN")), "chinese");
    EXPECT_EQ(stone::Language::LanguageForLocale(QLocale("zh_TW")), "chinese");
    EXPECT_EQ(stone::Language::LanguageForLocale(QLocale("de_DE")), "english");
    EXPECT_EQ(stone::Language::LanguageForLocale(QLocale("en_US")), "english");
}

TEST(Language, SystemLocaleDecidesAnEmptyChoice)
{
    const struct
    {
        const char *lang;
        const char *choice;
    } cases[] = { { "zh_CN.UTF-8", "chinese" }, { "de_DE.UTF-8", "english" } };
    for (const auto &c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These variables take precedence over LANG when the locale is read, so they are removed
        // to let LANG alone decide.
        for (const char *name : { "LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE" })
            env.remove(name);
        env.insert("LANG", c.lang);
        // A fresh process per case, so the system locale is read from this environment rather than
        // the test process's own.
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(PENNARO_LANGUAGE_CHILD), QStringList());
        ASSERT_TRUE(child.waitForFinished(60000)) << c.lang;
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        // Both placeholders take the same choice, so init must both pick and store it; for
        // example, LANG zh_CN.UTF-8 must print choice=chinese stored=chinese.
        EXPECT_TRUE(out.contains(QStringLiteral("choice=%1 stored=%1").arg(c.choice)))
            << c.lang << "\n"
            << out.toStdString();
    }
}
