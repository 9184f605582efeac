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
    // The names a fence may give each entry's language, lower-cased. Blocks
    // tagged with the old misspelling "javacript" are JavaScript.
    readonly property var aliases: [["bash", "sh", "shell", "zsh", "console"],
                                    ["c/c++", "c++", "cpp", "c", "cc", "cxx", "h", "hh", "hpp", "hxx"],
                                    ["java"],
                                    ["javascript", "js", "javacript", "jsx", "mjs"],
                                    ["html", "htm", "xhtml"],
                                    ["css"],
                                    ["python", "py", "python3"],
                                    ["json"],
                                    ["cmake"],
                                    ["go", "golang"],
                                    ["c#", "cs", "csharp"]]
    // The language of the block as the editor holds it ("Cpp"), "None"
    // when it has none.
    property string block_language: "None"

    width: 100
    height: 50
    color: "transparent"
    visible: vis || combo_code.activeFocus

    // The list entry for a block's language, -1 when the list has none.
    function entryOf(language) {
        var name = String(language).toLowerCase()
        for (var i = 0; i < aliases.length; ++i) {
            if (aliases[i].indexOf(name) >= 0)
                return i
        }
        return -1
    }

    function showLanguage() {
        block_language = edit.getFrameLanguage(frame_position)
        var index = entryOf(block_language)
        format_button.visible = index === 1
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
            // A language the list lacks shows as the block names it.
            displayText: currentIndex >= 0 ? currentText
                                           : popup.block_language === "None" ? "" : popup.block_language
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
                objectName: "code_language_" + index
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
            // Choosing the language the block already has keeps the name
            // its fence gives it ("cpp" stays "cpp").
            onActivated: {
                release_focus.restart()
                if (index === popup.entryOf(popup.block_language))
                    return
                var language = currentText === "C/C++" ? "C++" : currentText
                popup.edit.onSelectCodeLanguage(popup.frame_position, language)
                popup.block_language = language
                format_button.visible = language === "C++"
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
