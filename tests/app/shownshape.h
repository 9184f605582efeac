#pragma once

// What the editor shows, in words a typing test can compare: one word per
// block, frame and table of the document, in order. Reads the document and
// changes nothing.
//   "h<n>"        a heading of level n
//   "p"           a paragraph
//   "ul<i>"       an item of a bullet list at indent i, "ol<i>" of an
//                 ordered one
//   "code:<lang>" a code frame (its lines not listed) whose fence named the
//                 language, "code" for one whose fence named none
//   "table<r>x<c>" a table (its cells not listed)
//   "rule"        a rule
//   "math"        a block holding only a display formula
// A block holding a picture gets "+img", one holding an inline formula
// "+math"; a block shown as its markdown source "(src)"; a block inside a
// quote is prefixed "q:" per quote level. Empty blocks are left out, and the
// block holding the caret is the word "caret" (what it shows is source by
// design); a caret inside a table or code frame follows that word.

#include <QString>

class QTextDocument;

namespace pennaro::test {

QString ShownShape(const QTextDocument *document, int caret);

} // namespace pennaro::test
