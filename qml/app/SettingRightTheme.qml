import QtQuick 2.15
import QtQuick.Controls 2.15
import "../base"

// "外观": a sample of text and the choice of theme. Extensions answer
// "theme.switch" by rewriting the theme's colours.
SettingPage {
    id: page
    objectName: "setting_theme"

    anchors.fill: parent
    heading: qsTr("外观")

    Rectangle {
        width: page.column.width
        height: Theme.pixelRelative(250)
        border.color: Th.colorBlockBorder
        radius: Theme.pixelRelative(4)
        color: "transparent"

        BaseText {
            objectName: "theme_sample"
            anchors.fill: parent
            anchors.margins: Theme.pixelRelative(15)
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            text: qsTr("1. 不但如此，就是在患难中，也是欢欢喜喜的。因为知道患难生忍耐，忍耐生老练，老练生盼望。\n\n"
                       + "2. Not only so,but in the midst of trouble,and with joy.Because we know that suffering produces endurance,patience,character,sophisticated born hope。\n\n"
                       + "3. 我决定永远不要有任何偏见，事实指向哪里，我就会乖乖地跟到哪里。\n\n"
                       + "4. I decided to never to have any prejudice, facts point to where, where I would obediently follow.")
            font.pixelSize: Th.fontFieldValue
            color: Th.colorFieldValue
        }
    }

    BaseText {
        wrapMode: Text.NoWrap
        text: qsTr("主题")
        font.bold: true
        font.pixelSize: Th.fontFieldKey
        color: Th.colorFieldKey
    }

    ButtonGroup { id: themes }

    Flow {
        width: page.column.width
        spacing: Theme.pixelRelative(10)
        Repeater {
            model: [
                { title: qsTr("明亮"), name: "theme_white", shown: true },
                { title: qsTr("酷黑"), name: "theme_black", shown: true },
                { title: qsTr("樱花粉"), name: "theme_pink", shown: true },
                { title: qsTr("薄荷绿"), name: "theme_green", shown: true },
                { title: qsTr("月白蓝"), name: "theme_blue", shown: false }
            ]
            BaseListCheckBox {
                objectName: "theme_row_" + modelData.name
                visible: modelData.shown
                text: modelData.title
                group: themes
                checked: Option.themeName === modelData.name
                onClicked: {
                    bridge.changeTheme(modelData.name)
                    bridge.sendEvent("theme.switch", modelData.name)
                }
            }
        }
    }
}
