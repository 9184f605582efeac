/*
 * Splits a formula's source text into tokens, one per call, for a reader that can look one token
 * ahead. `peek` reads a token once and keeps it, and the next `next` returns that kept token
 * before any new reading. `read` advances `pos_` past a run of blanks, a backslash command or a
 * single character. It joins surrogate pairs into one code point through `codePointAt`. At the end
 * of the source it returns a token left at its defaults, holding only the position.
 */
#include "mathlexer.h"

namespace silk::mmath {

MathLexer::MathLexer(const QString &source)
    : source_(source)
{
}

const Token &MathLexer::peek()
{
    if (!hasPeeked_) {
        peeked_ = read();
        hasPeeked_ = true;
    }
    return peeked_;
}

Token MathLexer::next()
{
    if (hasPeeked_) {
        hasPeeked_ = false;
        return peeked_;
    }
    return read();
}

// A lone or trailing high surrogate is returned as it stands, with a length of 1.
char32_t MathLexer::codePointAt(int i, int *length) const
{
    const QChar c = source_.at(i);
    if (c.isHighSurrogate() && i + 1 < source_.size() && source_.at(i + 1).isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, source_.at(i + 1));
    }
    *length = 1;
    return c.unicode();
}

Token MathLexer::read()
{
    Token t;
    t.position = pos_;
    // At or past the end, the token carries only its position, so repeated reads keep yielding the
    // same end token.
    if (pos_ >= source_.size())
        return t;
    const QChar c = source_.at(pos_);
    if (c.isSpace()) {
        while (pos_ < source_.size() && source_.at(pos_).isSpace())
            ++pos_;
        t.type = Token::Space;
        return t;
    }
    // A backslash as the last character falls through and becomes an ordinary Char token.
    if (c == '\\' && pos_ + 1 < source_.size()) {
        // Only ASCII letters form a command name, so `\alphaé` gives the command `alpha` followed
        // by the character é.
        int end = pos_ + 1;
        while (
            end < source_.size() && source_.at(end).isLetter() && source_.at(end).unicode() < 128)
            ++end;
        // No letters follow, so the name is the single code point after the backslash (for example
        // `\{` gives `{`). A surrogate pair counts as one character here.
        if (end == pos_ + 1) {
            int length = 1;
            codePointAt(end, &length);
            end += length;
            t.text = source_.mid(pos_ + 1, end - pos_ - 1);
            pos_ = end;
        } else {
            t.text = source_.mid(pos_ + 1, end - pos_ - 1);
            pos_ = end;
            // TeX skips the blanks after a command named by letters.
            while (pos_ < source_.size() && source_.at(pos_).isSpace())
                ++pos_;
        }
        t.type = Token::Command;
        return t;
    }
    int length = 1;
    t.cp = codePointAt(pos_, &length);
    pos_ += length;
    // Any code point not listed here, including a backslash that is not followed by anything,
    // becomes a Char carrying that code point.
    switch (t.cp) {
    case '{':
        t.type = Token::BeginGroup;
        break;
    case '}':
        t.type = Token::EndGroup;
        break;
    case '^':
        t.type = Token::Superscript;
        break;
    case '_':
        t.type = Token::Subscript;
        break;
    case '&':
        t.type = Token::AlignTab;
        break;
    case '\'':
        t.type = Token::Prime;
        break;
    default:
        t.type = Token::Char;
        break;
    }
    return t;
}

} // namespace silk::mmath
