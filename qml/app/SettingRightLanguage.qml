import QtQuick 2.15
import QtQuick.Controls 2.15
import "../base"

// "语言": the interface language; every open screen switches at once.
SettingPage {
    id: page
    objectName: "setting_language"

    anchors.fill: parent
    heading: qsTr("语言")

    BaseText {
        wrapMode: Text.NoWrap
        text: qsTr("选择一种语言")
        font.bold: true
        font.pixelSize: Th.fontFieldKey
        color: Th.colorFieldKey
    }

    ButtonGroup { id: languages }

    Column {
        spacing: Theme.pixelRelative(10)
        Repeater {
            model: [
                { title: "中文", language: "chinese" },
                { title: "English", language: "english" }
            ]
            BaseListCheckBox {
                objectName: "language_row_" + modelData.language
                text: modelData.title
                group: languages
                checked: (Language.getLanguage() === "chinese") === (modelData.language === "chinese")
                onClicked: Language.setLanguage(modelData.language)
            }
        }
    }
}
