#pragma once

// A page opened and saved as the editor does it, and the same page through
// Qt's own markdown import and export: the two sides the page benchmarks
// and md-pagebench compare. Both documents are laid out at the same width,
// since a page is open only once it can be shown.
//
// Main thread only (text documents and fonts); needs a QGuiApplication.

#include <QString>

#include <memory>

class QTextDocument;

namespace pennaro::roundtrip {
class RoundTripHost;
}

namespace pennaro::pagebench {

// The width both sides lay their documents out at: the round-trip host's.
constexpr qreal kPageWidth = 800;

// The round-trip harness's load (markdown -> render tree -> the host's
// document, pictures and formulas completed), then a full layout.
std::unique_ptr<roundtrip::RoundTripHost> openPage(const QString &markdown);
// The save path: HTML export of the document, then HTML -> markdown.
QString savePage(const QTextDocument *document);

// QTextDocument::setMarkdown, then a full layout.
std::unique_ptr<QTextDocument> qtOpenPage(const QString &markdown);
// QTextDocument::toMarkdown.
QString qtSavePage(const QTextDocument *document);

// Lays the whole document out at `width` now, not lazily as it is shown.
void layOut(QTextDocument *document, qreal width);
// Completes the layout of a document whose width is set (a document laid
// out as it was edited has little or nothing left); returns its height.
qreal finishLayout(QTextDocument *document);

} // namespace pennaro::pagebench
