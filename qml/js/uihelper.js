.pragma library

// Screens may ask for a confirmation box here; the program shows none, so
// the call is accepted and does nothing.
function showAcceptMessage(title, text, onClickAccept) {
}
