import QtQuick 2.15

// A choice of a whole number from `from` to `to`.
SettingRightMarkdownItem {
    property int from: 0
    property int to: 0
    readonly property int number: Number(value)

    entries: {
        var list = []
        for (var n = from; n <= to; ++n)
            list.push(String(n))
        return list
    }
    accepts: function(text) { return text.length > 0 && !isNaN(Number(text)) && Number(text) >= 0 }
}
