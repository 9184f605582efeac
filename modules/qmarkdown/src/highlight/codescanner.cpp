/*
 * Colours one line of code by the handling its block state selects. XML, INI and TaggerScript
 * states go to their own scanners. Otherwise the line is painted as plain code, and walk() moves
 * left to right, handing comments, numbers and strings to helpers on the way to the next letter,
 * then colouring each word from the language's tables. A block comment left open moves the state
 * to the odd one, so the next line begins inside it.
 */
#include "codescanner.h"

#include "codelanguages.h"
#include "codesteps.h"
#include "formattable.h"
#include "highlightline.h"
#include "keywordtables.h"

#include <algorithm>

namespace silk {

namespace {

bool IsOdd(int state)
{
    // -1 has its low bit set, so it is ruled out by name.
    return state != -1 && (state & 1);
}

bool OneOf(QChar c, const char *set)
{
    for (; *set; ++set) {
        if (c == QLatin1Char(*set))
            return true;
    }
    return false;
}

bool IsOctal(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('7');
}

bool IsHex(QChar c)
{
    return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

CodeScanner::CodeScanner(HighlightLine &line, const FormatTable &formats)
    : line_(line)
    , formats_(formats)
    , text_(line.text())
{
}

void CodeScanner::run()
{
    const CodeHandling handling = codeHandling(line_.state());
    switch (handling.scanner) {
    case CodeHandling::Xml:
        scanXml(line_, formats_);
        return;
    case CodeHandling::Ini:
        scanIni(line_, formats_);
        return;
    case CodeHandling::TaggerScript:
        scanTaggerScript(line_, formats_);
        return;
    case CodeHandling::Words:
        break;
    }
    if (handling.words >= 0)
        words_ = &languageWords(static_cast<WordLanguage>(handling.words));
    lineComment_ = handling.lineComment;
    css_ = handling.postStep == CodeHandling::CssStep;
    line_.setFormat(0, text_.size(), formats_.at(FencedCode));
    // False when the line ends inside a comment or with one; the post step is then skipped.
    if (!walk())
        return;
    switch (handling.postStep) {
    case CodeHandling::CssStep:
        cssStep(line_, formats_);
        break;
    case CodeHandling::YamlStep:
        yamlStep(line_, formats_);
        break;
    case CodeHandling::MakeStep:
        makeStep(line_, formats_);
        break;
    case CodeHandling::NoPostStep:
        break;
    }
}

bool CodeScanner::walk()
{
    const int length = text_.size();
    int i = 0;
    for (;;) {
        if (i >= length)
            return true;
        // Only on the first pass of a line that opens inside a block comment: commentPart() leaves
        // the state even whenever it returns true.
        if (IsOdd(line_.state()) && !commentPart(i))
            return false;
        while (i < length && !text_.at(i).isLetter()) {
            const QChar c = text_.at(i);
            const QChar next = i + 1 < length ? text_.at(i + 1) : QChar();
            if (c.isSpace()) {
                ++i;
            } else if (lineComment_.isNull() && c == QLatin1Char('/') && next == QLatin1Char('/')) {
                line_.setFormat(i, length - i, formats_.at(TokenComment));
                return false;
            } else if (lineComment_.isNull() && c == QLatin1Char('/') && next == QLatin1Char('*')) {
                if (!commentPart(i))
                    return false;
            } else if (!lineComment_.isNull() && c == lineComment_) {
                line_.setFormat(i, length - i, formats_.at(TokenComment));
                return true;
            } else if (c.isDigit()) {
                i = number(i) + 1;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                i = string(i) + 1;
            } else {
                ++i;
            }
        }
        if (i >= length)
            return true;
        // The character after a word is never examined.
        i = words(i) + 1;
    }
}

bool CodeScanner::commentPart(int &i)
{
    const int length = text_.size();
    const int end = text_.indexOf(QLatin1String("*/"), i);
    const int state = line_.state();
    if (end < 0) {
        if (!IsOdd(state))
            line_.setState(state + 1);
        line_.setFormat(i, length - i, formats_.at(TokenComment));
        return false;
    }
    if (IsOdd(state))
        line_.setState(state - 1);
    line_.setFormat(i, end + 2 - i, formats_.at(TokenComment));
    if (end + 2 >= length)
        return false;
    i = end + 3;
    return true;
}

// Tables are tried in a fixed order, so a word in both Types and Keywords is a type; Others comes
// last, and in states 200 and 204 its colour takes in the character before the word. Returns the
// index after the word, or after the letter run when nothing matches.
int CodeScanner::words(int i)
{
    if (words_) {
        static const struct {
            WordKind kind;
            int token;
        } order[] = { { WordKind::Types, TokenType }, { WordKind::Keywords, TokenKeyword },
            { WordKind::Literals, TokenNumber }, { WordKind::Builtins, TokenBuiltin } };
        for (const auto &table : order) {
            const int after = matchWord(words_->table(table.kind), i, table.token, false);
            if (after != i)
                return after;
        }
        const int state = line_.state();
        const int after
            = matchWord(words_->table(WordKind::Others), i, TokenOther, state == 200 || state == 204);
        if (after != i)
            return after;
    }
    while (i < text_.size() && text_.at(i).isLetter())
        ++i;
    return i;
}

int CodeScanner::matchWord(const WordTable &table, int i, int token, bool withCharBefore)
{
    // A word matches only from its first letter; after a closed comment i can land inside one.
    if (i > 0 && text_.at(i - 1).isLetter())
        return i;
    // A candidate followed by a letter is part of a longer word and is passed over.
    for (const QString &word : table.wordsFor(text_.at(i))) {
        const int end = i + word.size();
        if (text_.midRef(i, word.size()) != word || (end < text_.size() && text_.at(end).isLetter()))
            continue;
        // A preprocessor word takes its '#' (the line's start has none).
        const int start = withCharBefore ? std::max(0, i - 1) : i;
        line_.setFormat(start, end - start, formats_.at(token));
        return end;
    }
    return i;
}

// A number is coloured only after one of the listed characters, at the line's start, or after ':'
// in CSS. Example: in "x = 1.5e3;" the digits at 4 run to ';' at 9, so 4 to 8 is coloured and 8 is
// returned.
int CodeScanner::number(int i)
{
    const int length = text_.size();
    if (i > 0 && !OneOf(text_.at(i - 1), " %(*+,-/<=>[{")
        && !(css_ && text_.at(i - 1) == QLatin1Char(':')))
        return i;
    if (i + 1 == length) {
        line_.setFormat(i, 1, formats_.at(TokenNumber));
        return i;
    }
    // "0x" starts a hexadecimal body; after another digit the 'x' ends it.
    int body = i;
    if (text_.at(i + 1) == QLatin1Char('x'))
        body = text_.at(i) == QLatin1Char('0') ? i + 2 : i + 1;
    int end = body;
    while (end < length
        && (text_.at(end).isDigit() || text_.at(end) == QLatin1Char('.')
            || text_.at(end) == QLatin1Char('e')))
        ++end;
    const int last = end - 1;
    // A number running to the line's end is coloured unless it ends in 'e'; returning length - 1
    // ends walk().
    if (end >= length) {
        if (text_.at(length - 1) != QLatin1Char('e'))
            line_.setFormat(i, length - i, formats_.at(TokenNumber));
        return length - 1;
    }
    const QChar c = text_.at(end);
    const QChar next = end + 1 < length ? text_.at(end + 1) : QChar();
    if (OneOf(c, " %)*+,-/;<=>]}")) {
        line_.setFormat(i, end - i, formats_.at(TokenNumber));
        return last;
    }
    // A suffix is coloured with the number, as in "10u"; in "10ul" a letter follows and the digits
    // get no number colour.
    if (OneOf(c, "FLUflu")) {
        if (next.isLetterOrNumber())
            return last;
        line_.setFormat(i, end + 1 - i, formats_.at(TokenNumber));
        return end;
    }
    // In CSS "12px" colours only "12", and "px" is then read as a word.
    if (css_ && c == QLatin1Char('p') && next == QLatin1Char('x')
        && (end + 2 >= length || !text_.at(end + 2).isLetterOrNumber())) {
        line_.setFormat(i, end - i, formats_.at(TokenNumber));
        return last;
    }
    return last;
}

// Colours from the opening quote to the matching one, escapes in the number colour, and returns
// the index after the closing quote; an unclosed string runs to the line's end.
int CodeScanner::string(int i)
{
    const int length = text_.size();
    const QChar quote = text_.at(i);
    line_.setFormat(i, 1, formats_.at(TokenString));
    int j = i + 1;
    while (j < length) {
        const QChar c = text_.at(j);
        // Escapes are taken whole, so a quote met here is never escaped
        // ("C:\\" closes after the second backslash).
        if (c == quote) {
            line_.setFormat(j, 1, formats_.at(TokenString));
            return j + 1;
        }
        const QChar next = j + 1 < length ? text_.at(j + 1) : QChar();
        int escape = 0;
        if (c == QLatin1Char('\\')) {
            // Example: "\n" takes 2 characters, "\101" and "\x41" take 4; a backslash before
            // anything else is coloured alone as string.
            if (OneOf(next, "\"'?\\abefnrtv"))
                escape = 2;
            else if (j + 3 < length && IsOctal(next) && IsOctal(text_.at(j + 2))
                && IsOctal(text_.at(j + 3)))
                escape = 4;
            else if (j + 3 < length && next == QLatin1Char('x') && IsHex(text_.at(j + 2))
                && IsHex(text_.at(j + 3)))
                escape = 4;
        }
        if (escape > 0) {
            line_.setFormat(j, escape, formats_.at(TokenNumber));
            j += escape;
        } else {
            line_.setFormat(j, 1, formats_.at(TokenString));
            ++j;
        }
    }
    return length;
}

} // namespace silk
