#pragma once

#include <QString>

namespace silk::mmath {

// One token of a formula source.
struct Token
{
    enum Type : quint8 {
        End, // end of the source
        Command, // text: the name without the backslash ("frac", ",", "\\")
        Char, // cp: any other character
        BeginGroup, // {
        EndGroup, // }
        Superscript,
        Subscript,
        AlignTab, // &
        Prime, // '
        Space, // a run of white space (kept only inside \text)
    };
    Type type = End;
    char32_t cp = 0;
    QString text;
    int position = 0; // UTF-16 offset in the source

    bool isChar(char32_t c) const { return type == Char && cp == c; }
    bool isCommand(const char *name) const
    {
        return type == Command && text == QLatin1String(name);
    }
};

// Splits a formula source (UTF-16, surrogate pairs joined) into tokens.
// Never fails: a trailing lone backslash becomes a Char.
class MathLexer
{
public:
    explicit MathLexer(const QString &source);

    // The next token, consumed.
    Token next();
    // The next token, not consumed.
    const Token &peek();
    int position() const { return pos_; }

private:
    Token read();
    char32_t codePointAt(int i, int *length) const;

    QString source_;
    int pos_ = 0;
    bool hasPeeked_ = false;
    Token peeked_;
};

} // namespace silk::mmath
