#pragma once

// The block states the highlighter stores in the document and the character
// formats it lays over the text. A state doubles as the key of its format,
// so both live in one numbering; the numbers are stored in every highlighted
// block and must not change.

#include <QHash>
#include <QTextCharFormat>

namespace silk {

enum HighlightKey : int {
    Plain = -1,
    FencedCode = 4,
    FencedCodeComment = 5,
    ListItem = 9,
    HtmlComment = 11,
    Heading1 = 12,
    Heading6 = 17,
    ThematicBreak = 21,
    InlineCode = 23,
    Markup = 24,
    TaskOpen = 28,
    TaskDone = 29,
    IndentedCode = 96,
    TildeFenceEnd = 97,
    TildeFence = 98,
    TildeFenceComment = 99,
    FenceEnd = 100,
    SetextUnderline = 101,
    // Formats of code tokens; never block states.
    TokenKeyword = 1000,
    TokenString = 1001,
    TokenComment = 1002,
    TokenType = 1003,
    TokenOther = 1004,
    TokenNumber = 1005,
    TokenBuiltin = 1006,
};

// The formats of the keys above at the display scale of the moment it was
// built. A key without an entry has the empty format.
class FormatTable
{
public:
    // Built from the markdown theme (MTheme) at its current scale.
    static FormatTable build();

    // The entry of `key`; an empty format when the table lacks it.
    const QTextCharFormat &at(int key) const;

private:
    QHash<int, QTextCharFormat> formats_;
};

} // namespace silk
