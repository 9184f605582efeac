.pragma library

// Timers for screens and scripts that have no Timer item at hand. Each timer
// is a child of the given object, so it goes away with it.

console.log("[basetimer.js] loaded.")

function getTime() {
    return new Date().getTime()
}

function getTimeSec() {
    return Math.floor(getTime() / 1000)
}

function makeTimer(obj, interval, repeat) {
    var timer = Qt.createQmlObject("import QtQuick 2.15; Timer {}", obj, "basetimer.js")
    timer.interval = interval
    timer.repeat = repeat
    return timer
}

// Calls cb(timer) once after `delay` ms; a callback that throws is logged.
function timeout(obj, delay, cb) {
    var timer = makeTimer(obj, delay, false)
    timer.triggered.connect(function() {
        try {
            cb(timer)
        } catch (e) {
            console.log("timer exception:", e)
        }
        timer.stop()
    })
    timer.start()
    return timer
}

// Calls cb(timer) every `interval` ms until the timer is stopped; a callback
// that throws is logged and the timer goes on.
function repeat(obj, interval, cb) {
    var timer = makeTimer(obj, interval, true)
    timer.triggered.connect(function() {
        try {
            cb(timer)
        } catch (e) {
            console.log("timer repeat exception:", e)
        }
    })
    timer.start()
    return timer
}
