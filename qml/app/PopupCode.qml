import QtQuick 2.15
import QtQuick.Controls 2.15

// The code-block popup "popup_code": format (C/C++ only), language and copy
// at the block's top right. The editor places it and sets `vis` and
// `frame_position`.
Rectangle {
    id: popup

    property var edit: null
    property bool vis: false
    property int frame_position: 0
    // The list's names; the editor stores them lower-cased ("C/C++" as
    // "c++").
    readonly property var languages: ["Bash", "C/C++", "Java", "JavaScript", "Html", "CSS",
                                      "Python", "Json", "CMake", "Go", "C#"]

    width: 100
    height: 50
    color: "transparent"
    visible: vis || combo_code.activeFocus

    // The list entry for a block's language, -1 when the list has none.
    // Blocks tagged with the old misspelling "javacript" are JavaScript.
    function entryOf(language) {
        var name = String(language).toLowerCase()
        if (name === "c++")
            name = "c/c++"
        else if (name === "javacript")
            name = "javascript"
        for (var i = 0; i < languages.length; ++i) {
            if (languages[i].toLowerCase() === name)
                return i
        }
        return -1
    }

    function showLanguage() {
        var index = entryOf(edit.getFrameLanguage(frame_position))
        format_button.visible = index === 1
        if (index >= 0)
            combo_code.currentIndex = index
    }

    onFrame_positionChanged: {
        if (combo_code.visible)
            showLanguage()
    }

    Timer {
        id: release_focus
        interval: 200
        onTriggered: combo_code.focus = false
    }

    Row {
        anchors.top: parent.top
        anchors.right: parent.right
        spacing: MTheme.pixelRelative(4)

        CodeButton {
            id: format_button
            objectName: "code_button_format"
            glyph: "\uF00C"
            onClicked: bridge.formatCodeText(popup.edit, popup.frame_position)
        }

        ComboBox {
            id: combo_code
            objectName: "combo_code"

            width: MTheme.pixelRelative(80)
            height: MTheme.pixelRelative(25)
            model: popup.languages
            font.family: MTheme.defaultFontFamily()
            font.pixelSize: MTheme.fontSize(10)

            background: Rectangle {
                color: "#e0e0e0"
                radius: 4
            }
            indicator: Text {
                x: combo_code.width - width - combo_code.rightPadding / 2
                anchors.verticalCenter: parent.verticalCenter
                text: "\uF107"
                font.family: "Font Awesome 5 Pro Light"
                font.pixelSize: MTheme.fontSize(10)
                color: "#626365"
            }
            delegate: ItemDelegate {
                width: combo_code.width
                height: MTheme.pixelRelative(25)
                text: modelData
                font: combo_code.font
                highlighted: combo_code.highlightedIndex === index
            }

            onVisibleChanged: {
                if (visible)
                    popup.showLanguage()
            }
            // Only the user's choices, not the block's own language shown.
            onActivated: {
                var language = currentText === "C/C++" ? "C++" : currentText
                popup.edit.onSelectCodeLanguage(popup.frame_position, language)
                format_button.visible = language === "C++"
                release_focus.restart()
                bridge.sendEvent("popup.code.change_language", language)
            }
        }

        CodeButton {
            objectName: "code_button_copy"
            glyph: "\uF0C5"
            onClicked: {
                bridge.copyFrameText(popup.edit, popup.frame_position)
                bridge.sendEvent("popup.code.copy", "")
            }
        }
    }
}
