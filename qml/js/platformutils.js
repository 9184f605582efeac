.pragma library

function isOSX() {
    return Qt.platform.os === "osx"
}

// macOS on a screen with more than one device pixel per logical pixel.
function isOSXRetina(screen) {
    return isOSX() && screen !== undefined && screen !== null && screen.devicePixelRatio > 1
}
