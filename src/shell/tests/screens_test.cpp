// The embedded resource trees are registered before main and the application
// QML loads from them.
#include <QFile>
#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>

#include <gtest/gtest.h>

#include "qmltypes.h"

TEST(Screens, ResourceTreesAreRegisteredBeforeMain)
{
    EXPECT_TRUE(QFile::exists(":/qml/main.qml"));
    QFile font(":/fonts/fontawesome-4.7.0.ttf");
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    EXPECT_NE(QFontDatabase::addApplicationFontFromData(font.readAll()), -1);
}

namespace {

// The facade and the state restorer as far as the root screen asks them.
class RootScreenPeers : public QObject
{
    Q_OBJECT
public:
    explicit RootScreenPeers(bool signed_in) : signed_in_(signed_in) {}
    Q_INVOKABLE bool checkUserAndLogin() { return signed_in_; }
    Q_INVOKABLE void onAppLoadStart() { ++restores; }
    int restores = 0;

private:
    bool signed_in_;
};

} // namespace

// The root screen is an item: a signed-in user goes straight to the restored
// state, anyone else gets the login window in its loader (the login window
// itself is driven by the screen tests).
TEST(Screens, MainQmlRestoresASignedInUserOrLoadsTheLoginWindow)
{
    pennaro::RegisterQmlTypes();
    for (const bool signed_in : { false, true }) {
        RootScreenPeers peers(signed_in);
        QQmlApplicationEngine engine;
        engine.rootContext()->setContextProperty("bridge", &peers);
        engine.rootContext()->setContextProperty("AppStateRecover", &peers);
        QQmlComponent component(&engine, QUrl("qrc:/qml/main.qml"));
        // Created without the loader's child, so only the root's own choice is seen.
        QScopedPointer<QObject> root(component.beginCreate(engine.rootContext()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        EXPECT_EQ(root->objectName(), "app_main_item");
        auto *loader = root->findChild<QObject *>("app_main_loader");
        ASSERT_TRUE(loader);
        loader->setProperty("active", false);
        component.completeCreate();
        EXPECT_EQ(peers.restores, signed_in ? 1 : 0) << signed_in;
        EXPECT_EQ(loader->property("source").toUrl(),
            signed_in ? QUrl() : QUrl("qrc:/qml/app/LoginWindow.qml")) << signed_in;
    }
}

#include "screens_test.moc"
