// An item that a script makes from QML text is drawn in its parent's window.
#include "plainstate.h"
#include "qmlscene.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace silk::test {
namespace {

TEST(QmlHelperWindow, ARedRectangleFromLuaIsRed)
{
    QQuickView view;
    // The root object follows the window's size, so a rectangle anchored to fill its parent covers
    // the whole 40 by 40 view.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(QmlTestFile("helper_root.qml")));
    ASSERT_TRUE(view.rootObject()) << view.errors().size();
    view.resize(40, 40);
    // The background is white, so a red pixel at the centre can only come from the rectangle.
    view.setColor(Qt::white);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 30000));

    QmlTestScene scene(view.engine(), view.rootObject());
    PlainScriptState state;
    CompletionPump pump(state);
    EXPECT_EQ(pump.RunWaiting("local made = qml_helper.createObjectWithString(qml_helper.find('root'),\n"
                              "  'import QtQuick 2.15\\nRectangle { anchors.fill: parent; color: \"red\" }')\n"
                              "return made:GetTypeName()"),
        "QQuickRectangle");
    QColor centre;
    // Drawing happens asynchronously, so the window is grabbed repeatedly until the centre pixel,
    // (20, 20) in a 40 by 40 view, turns red. The last colour seen is kept for the failure
    // message.
    const bool drawn = QTest::qWaitFor(
        [&] {
            const QImage image = view.grabWindow();
            centre = image.pixelColor(image.width() / 2, image.height() / 2);
            return centre == QColor(Qt::red);
        },
        30000);
    EXPECT_TRUE(drawn) << centre.name().toStdString();
}

} // namespace
} // namespace silk::test
