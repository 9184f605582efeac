// Every embedded screen file compiles in the program's own engine (its
// context objects and types in place) without an error or a warning.
#include <QDirIterator>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlComponent>

#include <gtest/gtest.h>

#include <memory>

#include "appscreen.h"
#include "logcapture.h"

namespace pennaro::test {
namespace {

QStringList EmbeddedFiles(const QStringList &patterns)
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/qml"), patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

bool IsSingleton(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("pragma Singleton");
}

// A singleton cannot be made by a component of its own, and a script only
// compiles when something imports it: both through a small user.
QByteArray UserOf(const QString &path)
{
    const QString url = QStringLiteral("qrc") + path;
    if (path.endsWith(QLatin1String(".js")))
        return "import QtQml 2.15\nimport \"" + url.toUtf8() + "\" as Script\nQtObject {}\n";
    const QString dir = url.left(url.lastIndexOf('/'));
    const QString type = path.mid(path.lastIndexOf('/') + 1).chopped(4);
    return "import QtQml 2.15\nimport \"" + dir.toUtf8() + "\"\nQtObject { property var used: "
        + type.toUtf8() + " }\n";
}

TEST(QmlFiles, EveryEmbeddedFileCompilesWithoutWarnings)
{
    AppScreen app;
    const QStringList files = EmbeddedFiles({ QStringLiteral("*.qml"), QStringLiteral("*.js") });
    ASSERT_TRUE(files.contains(QStringLiteral(":/qml/main.qml")));
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        LogCapture log;
        app.clearWarnings();
        QQmlComponent component(app.engine());
        const bool direct = path.endsWith(QLatin1String(".qml")) && !IsSingleton(path);
        if (direct) {
            component.loadUrl(QUrl(QStringLiteral("qrc") + path), QQmlComponent::PreferSynchronous);
        } else {
            component.setData(UserOf(path), QUrl(QStringLiteral("qrc:/qml/screentest_user.qml")));
            // Scripts and singletons compile when the user is made.
            std::unique_ptr<QObject> user(component.create());
            EXPECT_TRUE(user);
        }
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        EXPECT_TRUE(app.warnings().isEmpty()) << app.errorText().toStdString();
        for (const QString &line : log.lines())
            EXPECT_FALSE(line.contains(QLatin1String("qrc:/qml/"))) << line.toStdString();
    }
}

} // namespace
} // namespace pennaro::test
