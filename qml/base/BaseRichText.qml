import QtQuick 2.15

// Text with the program's own markup. Any value from a user or the server
// goes into the markup through escaped(), so it shows literally.
Text {
    font.pixelSize: Theme.fontSize(11)
    font.family: Theme.defaultFontFamily()
    color: "#565656"
    textFormat: Text.RichText
    wrapMode: Text.WrapAnywhere
    renderType: Theme.scale() === 1 ? Text.NativeRendering : Text.QtRendering

    function escaped(value) {
        return String(value).replace(/&/g, "&amp;").replace(/</g, "&lt;")
            .replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&#39;")
    }
}
