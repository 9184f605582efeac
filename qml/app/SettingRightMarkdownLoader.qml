import QtQuick 2.15
import com.corvane 1.0
import "../base"

// "Markdown": fonts, line height and the writing switches. The wheel
// scrolls the page kinetically; the mouse does not drag it.
SettingPage {
    id: page
    objectName: "setting_markdown_page"

    readonly property var families: Qt.fontFamilies()

    anchors.fill: parent
    heading: "Markdown"

    NewFlickable {
        id: flick
        objectName: "setting_markdown_flick"
        width: page.column.width
        height: page.height - y - Theme.pixelRelative(60)
        contentWidth: width
        contentHeight: rows.height
        interactive: false
        clip: true

        // Under the rows, so the wheel events they leave reach it.
        ScrollAnimation {
            id: scroll
            parent: flick
            anchors.fill: parent
            z: -1
            target: flick
            FpsAnimation {
                onFrameChanged: scroll.updateScroll(time)
            }
        }

        Column {
            id: rows
            width: flick.width
            spacing: Theme.pixelRelative(20)

            SettingSubHeading { width: rows.width; text: qsTr("默认字体") }

            SettingRightMarkdownFontSize {
                objectName: "markdown_font_size"
                title: qsTr("字号（像素px）")
                from: 9
                to: 30
                current: String(Option.markdownFontSize)
                preview.font.pixelSize: Theme.fontPixelSize(number > 0 ? number : 14)
                onPicked: Option.markdownFontSize = Number(text)
            }
            SettingRightMarkdownItem {
                objectName: "markdown_font_chinese"
                title: qsTr("中文字体")
                entries: page.families
                current: Option.markdownFontChineseFamily
                preview.font.family: value
                onPicked: Option.markdownFontChineseFamily = text
            }
            SettingRightMarkdownItem {
                objectName: "markdown_font_english"
                title: qsTr("英文字体")
                entries: page.families
                current: Option.markdownFontEnglishFamily
                preview.font.family: value
                onPicked: Option.markdownFontEnglishFamily = text
            }
            SettingRightMarkdownItem {
                objectName: "markdown_font_code"
                visible: false
                title: qsTr("代码字体")
                entries: page.families
                current: Option.markdownFontCodeFamily
                preview.font.family: value
                onPicked: Option.markdownFontCodeFamily = text
            }
            SettingRightMarkdownFontSize {
                objectName: "markdown_line_height"
                title: qsTr("正文行高")
                from: 0
                to: 30
                current: String(Option.markdownLineHeight)
                preview.font.pixelSize: Theme.fontPixelSize(14)
                preview.lineHeightMode: Text.FixedHeight
                preview.lineHeight: Theme.fontPixelSize(14) * 1.3 + number
                onPicked: Option.markdownLineHeight = Number(text)
            }
            SettingRightMarkdownFontSize {
                visible: false
                title: qsTr("代码行高")
                from: 0
                to: 30
            }

            SettingSubHeading { width: rows.width; text: qsTr("语法高亮") }
            SettingSwitchRow {
                objectName: "markdown_chinese_highlight"
                title: qsTr("开启中文语言高亮")
                description: qsTr("通过机器学习技术，智能识别笔记里面的词性，比如名词、动词、形容词等。")
                value: Option.isChineseHighlight
                readBack: function() { return Option.isChineseHighlight }
                onSwitched: Option.isChineseHighlight = enable
            }

            SettingSubHeading { width: rows.width; text: qsTr("全角空格") }
            SettingSwitchRow {
                objectName: "markdown_chinese_space"
                title: qsTr("中文空格")
                description: qsTr("输入空格的时候，会输入全角空格，适合中文写作。")
                value: Option.isChineseSpace
                readBack: function() { return Option.isChineseSpace }
                onSwitched: Option.isChineseSpace = enable
            }

            SettingSubHeading { width: rows.width; text: qsTr("英文翻译") }
            SettingSwitchRow {
                objectName: "markdown_youdao"
                title: qsTr("有道翻译")
                description: qsTr("双击选择英文，会弹出有道翻译Tip。")
                value: Option.isYoudao
                readBack: function() { return Option.isYoudao }
                onSwitched: Option.isYoudao = enable
            }
        }
    }
}
