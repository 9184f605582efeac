#pragma once

// Markdown from the HTML that the editor document's exporter writes. The
// structures of the document are recognised by the marks the exporter puts
// on them (frame colours and kinds, span colours and weights, picture
// attributes). Safe on any thread: a conversion shares nothing but the
// live-object registry.

#include <QByteArray>
#include <QString>

#include <memory>

// Flags of htmlToMarkdown() beside 1 (one block) and 2 (a document).
constexpr int kH2MCellBlock = 4;
constexpr int kH2MHeaderCellBlock = 8;

// Converts `html`. `mark` (may be null) is a position in the document's text
// and is moved by the markdown syntax written before it, so that it points at
// the same character of the result; a mark of 0 never moves. `flags`: 2 for a
// whole document or fragment, 1 for one block (list markers left out); with
// one block, kH2MCellBlock writes it as the text of a table cell, as the
// save does (a "#" starts no heading there), and kH2MHeaderCellBlock as that
// of a header cell.
QString htmlToMarkdown(QString html, int *mark, int flags);

// htmlToMarkdown() with a mark of 0 and flags 2.
QString htmlFragmentToMarkdown(QString html);

// The save path's conversion of a whole exported document. A heading that
// the editor shows as its source ("## Title") loses that marker in the
// heading writer, so nothing of the HTML is patched beforehand: code lines,
// list items and cells that begin with "# " keep it.
QString documentHtmlToMarkdown(const QString &html);
// The same of the document's HTML as UTF-8 bytes, as the exporter writes
// them for the save.
QString documentUtf8HtmlToMarkdown(const QByteArray &utf8);

namespace silk {
class MHtmlNode;
class MHtmlTree;
}
struct H2MState;
// The same of the document's HTML read already (MHtmlPieceReader), which
// was `htmlBytes` long, of a document of `textLength` characters (what
// QTextDocument::characterCount() says).
QString documentTreeToMarkdown(const silk::MHtmlTree &document, int htmlBytes, int textLength);

// documentTreeToMarkdown() of a document read in parts
// (silk::MHtmlElementReader::handOnParts), each converted as it comes and
// then freed: the markdown of the parts' tree joined, where the document is
// split only where splitsBetween() says.
class DocumentPartsToMarkdown
{
public:
    // `textLength` as documentTreeToMarkdown()'s.
    explicit DocumentPartsToMarkdown(int textLength);
    ~DocumentPartsToMarkdown();
    DocumentPartsToMarkdown(const DocumentPartsToMarkdown &) = delete;
    DocumentPartsToMarkdown &operator=(const DocumentPartsToMarkdown &) = delete;

    // Whether the document may be split between `before`, an element of the
    // body, and an element `nextTag` beginning after it: the blocks on
    // either side are written the same without the other side.
    static bool splitsBetween(const silk::MHtmlNode &before, const QByteArray &nextTag);
    void add(const silk::MHtmlTree &part);
    // The markdown, with `last` the last part.
    QString finish(const silk::MHtmlTree &last);

    // For a caller that keeps the markdown of parts: finish() is
    // markdownOfPage() of what finishParts() gives, and the markdown of the
    // parts added so far is the text they wrote, whose length is
    // writtenLength() after each.
    QString finishParts(const silk::MHtmlTree &last);
    const QString &written() const;
    int writtenLength() const { return written().size(); }
    static QString markdownOfPage(QString written);

private:
    int mark_ = 0;
    std::unique_ptr<H2MState> state_;
};

// The conversion of outside HTML, such as an extension hands in: as
// htmlFragmentToMarkdown(), but HTML larger than kMaxOutsideInputBytes
// (mhtmldom.h) is refused: false, the refusal logged, `markdown` untouched.
bool outsideHtmlToMarkdown(const QString &html, QString *markdown);

// Text of a table cell's markdown with every bar that would split its row
// escaped ("\\|" in a body row, "&#124;" in the header row); bars inside code
// spans are left alone.
QString markdownCellText(const QString &text, bool headerRow);
