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

// A started timer, a child of `obj`, that calls cb(timer) on each tick; an
// exception of the callback is logged after `failure`. A single-shot timer
// stops after its tick.
function startTimer(obj, interval, repeat, failure, cb) {
    var timer = Qt.createQmlObject("import QtQuick 2.15; Timer {}", obj, "basetimer.js")
    timer.interval = interval
    timer.repeat = repeat
    timer.triggered.connect(function() {
        try {
            cb(timer)
        } catch (e) {
            console.log(failure, e)
        }
        if (!repeat)
            timer.stop()
    })
    timer.start()
    return timer
}

// Calls cb(timer) once after `delay` ms.
function timeout(obj, delay, cb) {
    return startTimer(obj, delay, false, "timer exception:", cb)
}

// Calls cb(timer) every `interval` ms until the timer is stopped; a callback
// that throws does not stop it.
function repeat(obj, interval, cb) {
    return startTimer(obj, interval, true, "timer repeat exception:", cb)
}
