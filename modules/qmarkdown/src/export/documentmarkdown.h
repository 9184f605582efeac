#pragma once

// The save path of a page: the editor document exported as HTML, then that
// HTML turned back into markdown. The editor wrapper, the round-trip checker
// and the benchmarks all save through this one function, so that what they
// check and measure is what the program writes.

#include <QString>

class QTextDocument;

// The markdown of the whole document. UI thread, or any thread that owns the
// document.
QString documentToMarkdown(const QTextDocument *document);
