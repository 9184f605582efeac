// Names, titles, previews and replies come from users and the server: a
// control that shows one shows it as typed, and markup in it fetches
// nothing. Our own rich text escapes what it is given.
#include <QFontMetricsF>
#include <QQuickItem>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "appscreen.h"
#include "loopbackhttpserver.h"

namespace pennaro::test {
namespace {

// Every control that shows a text of the user's, with the text `markup`;
// the item showing it carries the object name "shown_<control>" where the
// control draws it itself.
QByteArray Screen(const QString &markup, const QString &probe)
{
    return QStringLiteral(R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import "../base"
Window {
    width: 900; height: 600; color: "white"
    property string markup: '%1'
    Column {
        spacing: 4
        BaseText { objectName: "shown_BaseText"; width: 880; text: markup }
        BaseRichText { objectName: "shown_BaseRichText"; width: 880; text: "<b>" + escaped(markup) + "</b>" }
        BaseButton { objectName: "BaseButton"; width: 880; text: markup }
        BaseCheckBox { objectName: "BaseCheckBox"; text: markup; text_color: "black" }
        BaseStandardCheckBox { objectName: "BaseStandardCheckBox"; text: markup }
        BaseNormalCheckBox { objectName: "BaseNormalCheckBox"; text: markup }
        BaseSwitch { objectName: "BaseSwitch"; text: markup }
        BaseListCheckBox { objectName: "BaseListCheckBox"; width: 880; text: markup }
        BaseTextField { objectName: "BaseTextField"; width: 880; text: markup }
        BaseTextInput { objectName: "BaseTextInput"; text: markup }
        FlexButton { objectName: "FlexButton"; width: 880; height: 30; title: markup; font_family: "" }
        BaseComboBox {
            objectName: "BaseComboBox"; width: 880
            Component.onCompleted: { model_standard_font.append({ _language: markup }); currentIndex = 0 }
        }
        Item { width: 880; height: 50; BaseErrorTip { objectName: "BaseErrorTip"; Component.onCompleted: show(markup, false) } }
        Text { objectName: "probe"; text: '%2' }
    }
    BaseMenu { id: menu; BaseMenuItem { objectName: "BaseMenuItem"; text: markup } }
    Component.onCompleted: menu.popup(0, 300)
}
)")
        .arg(markup, probe)
        .toUtf8();
}

// The visible text items under `root` that hold exactly `text`.
QList<QQuickItem *> ItemsShowing(QQuickItem *root, const QString &text)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (child->isVisible() && child->property("text").toString() == text
            && child->inherits("QQuickText"))
            found.append(child);
        found += ItemsShowing(child, text);
    }
    return found;
}

TEST(PlainText, MarkupFromOutsideShowsAsTypedAndFetchesNothing)
{
    LoopbackHttpServer server;
    const QString markup = QStringLiteral("<img src=\"%1\"> Alice").arg(server.url("/x"));
    AppScreen app;
    // A text left to guess its format fetches the picture: the server sees
    // what the controls would have asked for.
    const QString probe = QStringLiteral("<img src=\"%1\">").arg(server.url("/probe"));
    ScreenWindow *screen = app.loadWrapper(Screen(markup, probe));
    ASSERT_TRUE(screen) << app.errorText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests.contains("/probe"); }, 10000));
    QTest::qWait(500);
    EXPECT_EQ(server.requests.join(' ').toStdString(), "/probe");

    const char *controls[] = { "BaseButton", "BaseCheckBox", "BaseStandardCheckBox",
        "BaseNormalCheckBox", "BaseSwitch", "BaseListCheckBox", "FlexButton", "BaseComboBox",
        "BaseErrorTip", "BaseMenuItem" };
    QList<std::pair<QString, QQuickItem *>> shown { { "BaseText", screen->find("shown_BaseText") },
        { "BaseRichText", screen->find("shown_BaseRichText") } };
    for (const char *name : controls) {
        QQuickItem *control = screen->find(name);
        ASSERT_TRUE(control) << name;
        const QList<QQuickItem *> items = ItemsShowing(control, markup);
        ASSERT_EQ(items.size(), 1) << name;
        shown.append({ name, items.first() });
    }
    // As typed: as wide as the characters of the markup, where rich text
    // would have drawn a picture and " Alice".
    for (const auto &[name, item] : shown) {
        ASSERT_TRUE(item) << name.toStdString();
        const QFont font = item->property("font").value<QFont>();
        const qreal typed = QFontMetricsF(font).horizontalAdvance(markup);
        EXPECT_GE(item->implicitWidth(), 0.9 * typed) << name.toStdString();
    }
    // Fields hold the characters themselves (the short field its first 20).
    EXPECT_EQ(screen->find("BaseTextField")->property("text").toString(), markup.left(20));
    EXPECT_EQ(screen->find("BaseTextInput")->property("text").toString(), markup);
    screen->screenshot("plain_text_markup");
}

} // namespace
} // namespace pennaro::test
