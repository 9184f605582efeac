#pragma once

class QTextBlock;
class QTextOption;

// Breaks the lines of a paragraph whose text changed again, in the place and
// widths its lines had before, as the document layout would. Succeeds when
// the paragraph keeps its number of lines and each line its height, so that
// nothing around it moves; otherwise the paragraph's lines are left half
// made, for the document layout to lay them out anew. The paragraph's block
// format must be the one its old lines were laid out with.
bool RelayParagraphInPlace(const QTextBlock &block, const QTextOption &documentOption);
