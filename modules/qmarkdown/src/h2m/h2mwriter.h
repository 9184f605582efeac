#pragma once

// The markdown text of one conversion and the position a caller follows
// through it. Syntax moves the position when written before it, document
// content does not, so a caret placed in the document's text lands at the
// same character of the markdown. Inside block quotes every line gets the
// quote prefix of the current depth, whoever writes it.

#include <QString>
#include <QStringView>

#include <vector>

class H2MWriter
{
public:
    // `mark` may be null; a mark of 0 never moves.
    explicit H2MWriter(int *mark);

    // Markdown syntax: moves the mark when the output is still before it.
    void appendText(const QString &text);
    // Document content: never moves the mark.
    void append(const QString &text) { append(QStringView(text)); }
    void append(QStringView text);
    // Document content that is left out of the markdown: a mark after it
    // moves back so that it still points at the same character.
    void skipContent(int length);

    const QString &text() const { return out_; }
    // The line being written, from its start: for a writer that goes on
    // another's line (see goOnLineOf), what stood on it there first.
    QString lineSoFar() const;
    // This writer's text is to go on the current line of `other`: a marker
    // written there already (an item's "- ") is part of its first line.
    void goOnLineOf(const H2MWriter &other)
    {
        lineBefore_ = other.lineSoFar();
        linesOpenWithQuote_ = other.linesOpenWithQuote();
    }
    // True when every line written opens with a quote's marker: the
    // outermost prefix is a quote's (for a writer going on another's line,
    // that one's).
    bool linesOpenWithQuote() const
    {
        return linesOpenWithQuote_
            || (!prefixes_.empty() && prefixes_.front() == QLatin1String("> "));
    }
    // Room for `size` characters, so that a long text is not copied over as
    // it grows.
    void reserve(int size) { out_.reserve(size); }
    // True when no text appended from now on can move the mark (there is
    // none, or it stands before the end), until text is taken off again.
    bool markStaysBefore() const { return !mark_ || *mark_ <= out_.size(); }
    bool atLineStart() const { return atLineStart_; }
    // True at the start of the text or after an empty (or prefix-only) line.
    bool endsWithBlankLine() const;
    // Starts a blank line unless the text already ends with one.
    void ensureBlankLine();
    // True when only line ends and prefixes follow `at`.
    bool onlyLineEndsFrom(int at) const;
    // Takes the text back to `at`, the start of a line, when only line
    // ends and prefixes follow it. False (nothing changed) otherwise.
    bool takeBackTo(int at);
    // Takes the text back to `at`, the end of a line, when only line ends
    // and prefixes follow it, so that the next block starts on that line
    // and its later lines are indented by `spaces` more (as beginIndent()):
    // the prefixes begun so far already stand on that line, those begun
    // from now on are written there. False (nothing changed) otherwise.
    bool resumeLine(int at, int spaces);

    // Spaces before every line that is not blank, after the prefixes of the
    // quotes begun before and before those of quotes begun after: blocks
    // that belong to a list item.
    void beginIndent(int spaces);
    void endIndent();

    int quoteDepth() const;
    // The number of quotes when every prefix is a quote's marker (no list
    // item's indentation), or 0.
    int quoteDepthAlone() const;
    // Written first on a line, the line goes without the prefixes: a lazy
    // line, which carries on the quote's paragraph at the page's margin. A
    // writer with no prefixes keeps it for the one its text goes to.
    static QChar lazyLineMark() { return QChar(0xFDD0); }
    void beginQuote();
    // Ends the innermost quote with a line that no longer belongs to it.
    void endQuote();
    // Ends an innermost quote that holds nothing: one blank quote line,
    // which endQuote() would take for trailing space and drop.
    void endEmptyQuote();

private:
    void write(QStringView text, bool syntax);
    void put(QStringView text, bool syntax);
    QString linePrefix(bool blankLine, size_t from = 0) const;

    QString out_;
    int *mark_ = nullptr;
    // Quote markers and indentation, outermost first.
    std::vector<QString> prefixes_;
    bool atLineStart_ = true;
    // The prefixes that already stand on a resumed line.
    size_t resumedPrefixes_ = 0;
    // What stood on this writer's first line before its text.
    QString lineBefore_;
    // The lines of the writer this one goes on open with a quote's marker.
    bool linesOpenWithQuote_ = false;
};
