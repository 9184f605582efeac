// The screen-test harness on the program's own engine: real events reach the
// items, script events and engine warnings are recorded, pictures land in
// the test's output directory, and a guest signs in in the test's home.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "appmanager.h"
#include "appscreen.h"
#include "loopbackhttpserver.h"
#include "pathhelper.h"
#include "testhome.h"

namespace pennaro::test {
namespace {

// Placed beside the screens: "LoginWindow" is a type of its directory.
QByteArray Wrapper(const QString &picture)
{
    return QStringLiteral(R"(
import QtQuick 2.15
import QtQuick.Controls 2.15
LoginWindow {
    objectName: "wrapped"
    width: 320; height: 200
    property bool hovered: area.containsMouse
    property string contextNames: [typeof bridge, typeof Theme, typeof NoteContext].join(",")
    TextField { objectName: "field"; x: 10; y: 10; width: 200 }
    Rectangle {
        objectName: "button"; x: 10; y: 80; width: 120; height: 40; color: "#2f6fd6"
        MouseArea { id: area; anchors.fill: parent; hoverEnabled: true
                    onClicked: bridge.sendEvent("test.clicked", "once") }
    }
    Button { objectName: "styled"; x: 150; y: 80; text: "Styled" }
    Image { x: 260; y: 10; width: 32; height: 32; source: "%1" }
}
)")
        .arg(picture)
        .toUtf8();
}

TEST(AppScreen, DrivesAWrapperWithRealEventsAndRecordsWhatItSends)
{
    // A style named in the environment does not restyle the screens.
    qputenv("QT_QUICK_CONTROLS_STYLE", "Fusion");
    LoopbackHttpServer server;
    AppScreen app;
    ScreenWindow *screen = app.loadWrapper(Wrapper(server.url("/picture.png")));
    ASSERT_TRUE(screen) << app.errorText().toStdString();
    EXPECT_EQ(screen->window()->objectName(), "wrapped");
    EXPECT_EQ(screen->window()->property("contextNames").toString(), "object,object,object");
    EXPECT_EQ(QQuickStyle::name(), "Default");
    QQuickItem *styled = screen->find("styled");
    ASSERT_TRUE(styled);
    // The plain style's button background is a bare rectangle.
    EXPECT_STREQ(styled->property("background").value<QObject *>()->metaObject()->className(),
        "QQuickRectangle");

    EXPECT_TRUE(screen->hover("button"));
    EXPECT_TRUE(screen->window()->property("hovered").toBool());
    screen->moveTo({ 300, 190 });
    EXPECT_FALSE(screen->window()->property("hovered").toBool());
    app.clearEvents();
    EXPECT_TRUE(screen->click("button"));
    EXPECT_EQ(app.events(), QStringList { "test.clicked=once" });
    EXPECT_FALSE(screen->click("missing"));

    EXPECT_TRUE(screen->type("field", QString::fromUtf8("ab1 笔记")));
    EXPECT_EQ(screen->find("field")->property("text").toString(), QString::fromUtf8("ab1 笔记"));

    // The picture was asked for once, as a plain GET.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestLines.isEmpty(); }, 10000));
    EXPECT_EQ(server.requestLines.first(), "GET /picture.png HTTP/1.1");

    const QString path = screen->screenshot("appscreen_wrapper");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("PENNARO_TEST_OUTPUT_DIR") + "/screenshots/"));
    EXPECT_EQ(QImage(path).size(), screen->window()->size() * screen->window()->devicePixelRatio());
    // The 404 of the picture is the only thing the engine reported.
    for (const QQmlError &warning : app.warnings())
        EXPECT_TRUE(warning.description().contains("picture.png")) << warning.toString().toStdString();
}

TEST(AppScreen, ReportsWhatFailsToLoad)
{
    AppScreen app;
    EXPECT_EQ(app.loadWrapper("import QtQuick 2.15\nNoSuchType {}"), nullptr);
    EXPECT_TRUE(app.errorText().contains("NoSuchType")) << app.errorText().toStdString();
    app.clearWarnings();
    // A root that is not a window cannot be driven.
    EXPECT_EQ(app.loadWrapper("import QtQuick 2.15\nItem {}"), nullptr);
    EXPECT_TRUE(app.errorText().contains("not a window")) << app.errorText().toStdString();
}

TEST(AppScreen, GuestSignsInInTheTestHomeAndScreensLoadAgainAfterLogout)
{
    AppScreen app;
    ScreenWindow *first = app.load(QUrl("qrc:/qml/main.qml"));
    ASSERT_TRUE(first) << app.errorText().toStdString();
    EXPECT_EQ(first->window()->objectName(), "login_window");
    QQmlApplicationEngine *first_engine = app.engine();

    ASSERT_TRUE(app.guestLogin());
    EXPECT_TRUE(AppManager::GetInstance()->IsGuest());
    const QString database = PathHelper::GetWritePath("data/db_0.sqlite");
    EXPECT_TRUE(database.startsWith(TestHomePath() + "/")) << database.toStdString();
    EXPECT_TRUE(QFileInfo::exists(database));

    AppManager::GetInstance()->logout();
    EXPECT_NE(app.engine(), first_engine);
    EXPECT_TRUE(app.events().contains("qml.engine.reset="));
    ScreenWindow *again = app.loadWrapper("import QtQuick 2.15\nLoginWindow { objectName: \"again\" }");
    ASSERT_TRUE(again) << app.errorText().toStdString();
    EXPECT_EQ(qmlEngine(again->window()), app.engine());
}

} // namespace
} // namespace pennaro::test
