#pragma once

// The code step for one line of a code block: the scanner of its state's
// language (word tables, numbers, strings and comments, or one of the
// scanners of their own), then the language's extra step. The block state
// may change on the way: a block comment left open makes it odd, one closed
// makes it even again. Linear in the line's length.

#include <QChar>

namespace silk {

class FormatTable;
class HighlightLine;
struct LanguageWords;
class WordTable;

class CodeScanner
{
public:
    CodeScanner(HighlightLine &line, const FormatTable &formats);

    // Scans the line in the language of its current state.
    void run();

private:
    // The walk over the line; false when it ended the step early (a
    // comment to the end of the line), so the extra step does not run.
    bool walk();
    // The block comment from i; false when it ends the step, otherwise i
    // goes past the character after its end.
    bool commentPart(int &i);
    // Words at the letter at i; returns the last position handled.
    int words(int i);
    // Returns i, or the position past the word of `table` matched at i.
    int matchWord(const WordTable &table, int i, int token, bool withCharBefore);
    int number(int i);
    int string(int i);

    HighlightLine &line_;
    const FormatTable &formats_;
    const QString &text_;
    const LanguageWords *words_ = nullptr;
    QChar lineComment_;
    bool css_ = false;
};

} // namespace silk
