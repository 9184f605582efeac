#pragma once

// The inline content of one block, collected while its spans are walked and
// written as markdown when the block ends. Writing a whole block at once lets
// the markers nest by how long each one lasts (so that neighbouring runs of
// one format share their markers), keeps spaces outside the markers they
// would otherwise break, and escapes each character by what stands around it
// in the block.

#include <QString>

#include <memory>
#include <vector>

class H2MReadBack;
class H2MWriter;

// The formats of one run, as the span and link elements around it say.
struct H2MStyle
{
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool code = false;
    bool escape = false;
    bool raw = false; // raw HTML: written as it stands
    bool link = false;
    QString href;
    QString title;
    // A link to the same address right after another is a link of its own
    // where the two differ in this (the document's link parity).
    bool linkOdd = false;
    // Blanks stood between the link's "]" and "(" (the document's mark).
    bool linkSpaced = false;

    bool operator==(const H2MStyle &other) const;
};

// Where a block's inline content stands: what it may contain and what would
// turn its text into syntax. A setext heading is a heading whose lines stay
// lines (its soft breaks are line feeds).
enum class H2MInlineMode { Paragraph, Heading, SetextHeading, ListItem, HeaderCell, Cell };

inline bool isHeadingMode(H2MInlineMode mode)
{
    return mode == H2MInlineMode::Heading || mode == H2MInlineMode::SetextHeading;
}

class H2MInline
{
public:
    H2MInline();
    ~H2MInline();
    H2MInline(const H2MInline &) = delete;
    H2MInline &operator=(const H2MInline &) = delete;

    void addText(const QString &text, const H2MStyle &style);
    // Finished markdown of a picture or formula, written as it is.
    // `leavesTagOpen`: a picture whose description opens a tag that nothing
    // in its markdown closes (see markdownLeavesTagOpen()).
    void addAtom(const QString &markdown, const H2MStyle &style, bool leavesTagOpen = false);
    // Whether a picture added leaves a tag open.
    bool leavesTagOpen() const { return tagLeftOpen_; }
    // A hard break (inside a link of `style`, which stays open over it), and
    // a soft break (a line feed inside the block) written inside the markers
    // of `style`.
    void addBreak(const H2MStyle &style = H2MStyle());
    void addSoftBreak(const H2MStyle &style);
    bool isEmpty() const { return items_.empty(); }
    // Whether what comes next opens a line of the block: nothing, or a
    // break, stands before it.
    bool atLineStart() const
    {
        return items_.empty() || items_.back().kind == Kind::Break
            || items_.back().kind == Kind::SoftBreak;
    }
    // True when the content's markdown is more than one line: it has a
    // soft break, a formula of several lines, or a link whose address or
    // title holds a line feed.
    bool holdsLines() const;
    // A heading's text that begins like its own marker ("## " at level 2)
    // gets that first "#" escaped (see the definition).
    void escapeHeadingMarker(int level);
    void clear()
    {
        items_.clear();
        tagLeftOpen_ = false;
    }
    // The block being collected is shown as its markdown source: flush()
    // writes the content added until endVerbatim() (or the flush) as it
    // stands (see writeVerbatim). The blocks of one cell share a collection,
    // and only the source block among them is written so.
    void setVerbatim() { verbatim_ = true; }
    void endVerbatim() { verbatim_ = false; }
    bool isVerbatim() const { return verbatim_; }
    // A backtick after the block (in a later cell of its row) may close a
    // code span that one of the text opens, which reading the block alone
    // cannot tell: the next flush() escapes the text's backticks.
    void setBacktickFollows() { backtickFollows_ = true; }

    // Writes the collected content and forgets it.
    void flush(H2MWriter *writer, H2MInlineMode mode);

    enum class Kind { Text, Atom, Break, SoftBreak };
    struct Item
    {
        Kind kind = Kind::Text;
        QString text;
        H2MStyle style;
        bool verbatim = false;
        bool leavesTagOpen = false; // a picture's (see addAtom())
    };

private:
    void writeVerbatim(const std::vector<Item> &items, H2MWriter *writer, H2MInlineMode mode);
    void writeFormatted(const std::vector<Item> &items, H2MWriter *writer, H2MInlineMode mode);

    std::vector<Item> items_;
    bool verbatim_ = false;
    bool backtickFollows_ = false;
    bool tagLeftOpen_ = false;
    std::unique_ptr<H2MReadBack> readBack_;
};
