// A real Qt Quick window with a rich-text item, reached through Qt's private
// Quick interfaces as the editor item will be.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextDocument>
#include <QtTest/QTest>
#include <private/qquickitem_p.h>

#include <gtest/gtest.h>

TEST(QuickDocument, RichTextItemRendersInARealWindow)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The window comes from inline QML with an empty URL, so nothing is read from disk; it is
    // visible from the start so that it can be exposed and grabbed.
    component.setData(
        "import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
        "Window { width: 320; height: 200; visible: true\n"
        "  TextEdit { objectName: 'edit'; anchors.fill: parent; textFormat: TextEdit.RichText;"
        " text: '<h1>Title</h1><p>body</p>' } }",
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *edit = root->findChild<QQuickItem *>("edit");
    ASSERT_TRUE(edit);
    // The item's textDocument property holds a QQuickTextDocument, whose textDocument() is the
    // QTextDocument behind the item; the h1 and the p make its two blocks.
    QTextDocument *doc
        = edit->property("textDocument").value<QQuickTextDocument *>()->textDocument();
    EXPECT_EQ(doc->blockCount(), 2);
    EXPECT_EQ(doc->firstBlock().text(), "Title");
    // QQuickItemPrivate::get reaches the item's private data; ItemHasContents set means the item
    // draws into the scene graph itself.
    EXPECT_TRUE(QQuickItemPrivate::get(edit)->flags & QQuickItem::ItemHasContents);
    const QImage shot = window->grabWindow();
    EXPECT_FALSE(shot.isNull());
}
