#pragma once

// Emphasis and strong emphasis of one line, by the delimiter-run rules of
// CommonMark in this highlighter's form: every '*' and '_' of the line from a
// given position becomes a delimiter record; closers are matched to openers
// walking down from each closer; the text between matched pairs is set italic
// (one pair) or bold (two nested pairs of adjacent delimiters). Main thread
// only (the markup step reads the document).

#include <QChar>
#include <QString>

#include <vector>

namespace silk {

class FormatTable;
class HighlightLine;

struct EmphasisDelimiter
{
    int position = 0; // in the line
    int runLength = 0; // of the run it belongs to
    int runEnd = 0; // position after that run
    int closer = -1; // index of the matched closer, -1 while unmatched
    // Its index within its run; for a matched closer the distance to its
    // opener, for a matched opener 0. A walk moves down by jump + 1.
    int jump = 0;
    bool canOpen = false;
    bool canClose = false;
    QChar marker;
};

// One record per '*' and '_' of `text` from `from` on, in `records` (cleared
// first).
void collectDelimiters(const QString &text, int from, std::vector<EmphasisDelimiter> *records);

// Matches closers to openers (sets closer and jump). Linear in the number
// of records apart from a slowly growing factor: a walk never crosses again a
// stretch that an earlier walk for the same kind of closer found empty.
void balanceDelimiters(std::vector<EmphasisDelimiter> *delimiters);

// The whole step: collects from `from`, balances, formats the emphasised
// text (each character once) and colours the delimiters as markup unless the
// document shows them as escaped characters.
void highlightEmphasis(HighlightLine &line, const FormatTable &formats, int from);

} // namespace silk
