.pragma library

// Dates of milliseconds since the epoch, in local time.

function format(ms, pattern) {
    return Qt.formatDateTime(new Date(ms), pattern)
}

function getDateTimeStr(ms) {
    return format(ms, "yyyy-MM-dd hh:mm:ss")
}

function getDateStr(ms) {
    return format(ms, "yyyy-MM-dd")
}

function getDateStrShort(ms) {
    return format(ms, "yy/MM/dd")
}
