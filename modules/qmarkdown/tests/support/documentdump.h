#pragma once

#include <QString>
#include <QStringList>

class QTextCharFormat;
class QTextDocument;

namespace pennaro::test {

// One line per block, frame, table and cell of the document, in document
// order, indented two spaces per level of frame nesting:
//   "\"text\"" then, when set, "list=<n> style=<s> indent=<i>" (lists
//   numbered in order of first appearance), "heading=<n>", "blockindent=<n>";
//   "frame <type> <language>" (the frame type and language properties) or
//   "frame height=<h>" for a frame without a type;
//   "table <rows>x<columns>", each cell "cell <row>,<column>" above its blocks.
// Object replacement characters are written \ufffc, line separators \n.
QString dumpDocument(const QTextDocument *document);

// The properties span formats set, in a fixed order: "italic", "bold",
// "strike", "underline[=<colour>]", "fg=", "bg=", "anchor=<href>",
// "family=", "px=".
QString describeCharFormat(const QTextCharFormat &format);

// Every text fragment of the document, in order, as "text" or
// "text: <describeCharFormat>".
QStringList dumpFragments(const QTextDocument *document);

} // namespace pennaro::test
