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
    QString value;
    int writes = 0;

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

QString TranslateSignIn()
{
    return QCoreApplication::translate("main", "登录");
}

} // namespace

TEST(Language, BothCataloguesLoad)
{
    for (const char *name : { ":/resources/Chinese.qm", ":/resources/English.qm" }) {
        QTranslator translator;
        EXPECT_TRUE(translator.load(name)) << name;
    }
}

TEST(Language, SwitchingInstallsTheCatalogueAndStoresTheChoice)
{
    FakeSettings store;
    stone::Language language(store.Settings());
    EXPECT_EQ(language.getLanguage(), "");

    language.setLanguage("english");
    EXPECT_EQ(language.getLanguage(), "english");
    EXPECT_EQ(store.value, "english");
    EXPECT_EQ(TranslateSignIn(), "Sign in");

    language.setLanguage("chinese");
    EXPECT_EQ(language.getLanguage(), "chinese");
    EXPECT_EQ(store.value, "chinese");
    EXPECT_EQ(TranslateSignIn(), QString::fromUtf8("登录"));
}

TEST(Language, UnknownLanguageChangesNothing)
{
    FakeSettings store;
    stone::Language language(store.Settings());
    language.setLanguage("english");
    const int writes = store.writes;

    pennaro::test::LogCapture capture;
    for (const char *type : { "french", "English", "" })
        language.setLanguage(type);
    EXPECT_EQ(capture.count("error load language:"), 3);
    EXPECT_TRUE(capture.contains("error load language: \"french\""));
    EXPECT_EQ(language.getLanguage(), "english");
    EXPECT_EQ(store.writes, writes);
    EXPECT_EQ(TranslateSignIn(), "Sign in");
}

TEST(Language, SwitchingRetranslatesTheQmlEngine)
{
    QTemporaryDir dir;
    // qsTr's context is the QML file's base name.
    const QString path = dir.filePath("main.qml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQml 2.15\nQtObject { property string label: qsTr(\"登录\") }\n");
    file.close();

    QQmlApplicationEngine engine;
    engine.load(QUrl::fromLocalFile(path));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    QObject *root = engine.rootObjects().first();

    FakeSettings store;
    stone::LanguageSettings settings = store.Settings();
    settings.retranslate = [&engine] { engine.retranslate(); };
    stone::Language language(std::move(settings));
    language.setLanguage("english");
    EXPECT_EQ(root->property("label").toString(), "Sign in");
    language.setLanguage("chinese");
    EXPECT_EQ(root->property("label").toString(), QString::fromUtf8("登录"));
}

TEST(Language, StoredChoiceWins)
{
    FakeSettings store;
    store.value = "english";
    stone::Language language(store.Settings());
    language.init();
    EXPECT_EQ(language.getLanguage(), "english");
}

TEST(Language, LocaleChoice)
{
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
        for (const char *name : { "LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE" })
            env.remove(name);
        env.insert("LANG", c.lang);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(PENNARO_LANGUAGE_CHILD), QStringList());
        ASSERT_TRUE(child.waitForFinished(60000)) << c.lang;
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("choice=%1 stored=%1").arg(c.choice)))
            << c.lang << "\n"
            << out.toStdString();
    }
}
