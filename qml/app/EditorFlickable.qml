import QtQuick 2.15
import com.corvane 1.0

// The vertical scroller around a page editor; it is moved by the wheel and
// the caret, never dragged, and repaints the editor as it scrolls.
NewFlickable {
    property var edit: null

    flickableDirection: Flickable.VerticalFlick
    interactive: false

    // Scrolls by the least amount that shows the rectangle.
    function ensureVisible(r) {
        if (contentY >= r.y)
            contentY = r.y
        else if (contentY + height <= r.y + r.height)
            contentY = r.y + r.height - height
    }

    onContentYChanged: {
        if (edit)
            edit.update()
    }
}
