#pragma once

// The steps for a non-empty block inside a code frame: a multi-line HTML
// comment, the frame's language, fence lines typed inside the block (which
// open a language of their own or close it), and the code step of the
// block's state. A line continues the state of the line above, so an open
// block comment or a fence carries over.

#include <QString>

namespace silk {

class FormatTable;
class HighlightLine;

class CodeBlockRules
{
public:
    CodeBlockRules(HighlightLine &line, const FormatTable &formats);

    // `language` is the frame's language name; an unknown one gets no code
    // colouring.
    void run(const QString &language);

private:
    void htmlComment();
    void fenceLine(bool tilde, bool continues);

    HighlightLine &line_;
    const FormatTable &formats_;
    const QString &text_;
};

} // namespace silk
