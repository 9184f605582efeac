import QtQuick 2.15
import "../js/basetimer.js" as BaseTimer

// The wait after a text-message code was sent: `remaining` counts the whole
// seconds down from `seconds`, read from the clock every 500 ms, and
// finished() comes at 0.
Timer {
    id: countdown

    property int seconds: 60
    property int remaining: 0
    property real started: 0

    signal finished()

    interval: 500
    repeat: true

    function begin() {
        started = BaseTimer.getTime()
        remaining = seconds
        restart()
    }

    onTriggered: {
        remaining = Math.max(0, seconds - Math.floor((BaseTimer.getTime() - started) / 1000))
        if (remaining === 0) {
            stop()
            finished()
        }
    }
}
