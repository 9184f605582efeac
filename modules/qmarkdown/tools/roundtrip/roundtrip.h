#pragma once

// The round trip of a page: load (markdown -> render tree -> text document)
// and save (document -> HTML export -> markdown), and the four properties a
// page must keep through it:
//   R1 fixed point: md1 = save(load(md0)) gives save(load(md1)) == md1;
//   R2 structure: load(md0) and load(md1) have the same blocks, lists,
//      code, tables, pictures, formulas and text runs with their flags;
//   R3 code: code-block text is byte-exact in md0's parse, both documents
//      and md1's parse, tabs and indentation included;
//   R4 no loss: every character of md0 that is not markdown syntax is in md1;
//   R5 independent structure: an independent CommonMark reader (cmark-gfm)
//      reads md0 and md1 as the same blocks with the same words.
// Each checker returns an empty text when the property holds, otherwise a
// one-line description of the first difference.

#include <QString>
#include <QStringList>

#include <functional>

class QTextCursor;
class QTextDocument;

namespace pennaro::roundtrip {

class RoundTripHost;

// Renders the markdown into the host's (empty) document as a page load does,
// recording no undo, with pictures from the host's cache and formulas from
// the stub renderer (written as later edits, as the formula worker's are).
void loadMarkdown(const QString &markdown, RoundTripHost *host);
// The render alone, as the page loader's worker renders: formulas stay
// placeholders. `topLevelRendered` is the render tree's option of that name
// (where a RenderedPageHead cuts off the top of the page).
void renderMarkdown(const QString &markdown, RoundTripHost *host,
    std::function<void(const QTextCursor &)> topLevelRendered = {});
// The save path: the HTML export of the whole document turned into markdown.
QString saveMarkdown(const QTextDocument *document);

// The markdown pages (*.md) right in `dir`, in name order.
QStringList markdownPagesIn(const QString &dir);
// The file's text read as UTF-8; empty when it cannot be read.
QString readPage(const QString &path);
// The first half of the save path alone.
QString exportedHtml(const QTextDocument *document);

using SaveFunction = std::function<QString(const QTextDocument *)>;

// One line per block, frame, table and cell in document order, indented by
// nesting. A block line gives its kind ("p", "h<level>", "li <list> <style>
// indent=<n> #<item>", and "in=<n>" for a block indent), then its runs: text
// in quotes with its flags (b, i, s, code, link=<href>), pictures as
// [img src= alt=], formulas as [math <kind> <source>] (or [math-failed ...]).
// A code frame is one line with its language and exact text.
QStringList describeStructure(const QTextDocument *document);

// What a reader takes from the document, whatever its layout: a line "text"
// with all its text, code and table cells included, white space collapsed;
// then in document order a line per link ("link <href> <text>"), picture
// and formula (as in describeStructure) and code block ("code <language>").
// Blocks, emphasis, breaks and white space are left out. Two loads that
// describe alike show the same page, whatever the save changed in its
// spelling or layout; checkStructure compares two such lists.
QStringList describeContent(const QTextDocument *document);

// The text of every code block, in order: as the document holds it, and as
// the markdown parser reads it from markdown (without the line feed that
// ends the last line, which the document does not keep).
QStringList codeBlocksOfDocument(const QTextDocument *document);
QStringList codeBlocksOfMarkdown(const QString &markdown);

// "<name> <line>, <name> <line>" for two lines that differ, each shortened
// to the neighbourhood of their first difference; a missing line is
// "(nothing)".
QString describeLineDifference(const QString &beforeName, const QString &before,
    const QString &afterName, const QString &after);

QString checkFixedPoint(const QString &md1, const QString &md2);
// The first item where two descriptions of load(md0) and load(md1) differ
// (describeStructure's or describeContent's).
QString checkStructure(const QStringList &before, const QStringList &after);
// `stages` names each list of code blocks ("md0", "load(md0)", ...); all must
// equal the first.
QString checkCode(const QList<QPair<QString, QStringList>> &stages);
QString checkNoLoss(const QString &md0, const QString &md1);

// One line per block as cmark-gfm (tables, strikethrough, autolinks) reads
// the markdown, indented by nesting: "quote", "ul items=<n>", "ol start=<n>
// items=<n>", "item", "code <language> <exact text>", "html <text>",
// "p <words>", "h<level> <words>", "rule", "table align=<l|c|r|->...",
// "row", "cell <words>". Words are the text shown, white space collapsed.
// `error` (may be null) is set when the program cannot run or its output
// cannot be read.
QStringList describeCommonMarkBlocks(const QString &markdown, QString *error = nullptr);
QString checkCommonMarkStructure(const QString &md0, const QString &md1);

struct RoundTripResult
{
    int failedRule = 0; // 0 when every property holds, else the first failing
    QString difference;
    QString md1;
    QString md2;
    bool passed() const { return failedRule == 0; }
};

// Loads and saves md0 twice and checks R1 to R5; `save` replaces the save
// path (tests give it broken ones to see the checks fail).
RoundTripResult runRoundTrip(const QString &md0, const SaveFunction &save = saveMarkdown);

} // namespace pennaro::roundtrip
