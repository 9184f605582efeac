#pragma once

// Markdown of one block's runs, and the bits of markdown syntax the block
// writers share.

#include "h2minline.h"

#include <QString>
#include <QStringView>

#include <vector>

class H2MWriter;

// Writes `items` as markdown. `minimal`: escape only what always reads as
// syntax (a caller checks the rest by reading the result back). `shared`: a
// run keeps every open marker it also has, wherever it stands (but a link
// opens outside those that a later run of its text lacks, so as to stay
// whole); otherwise only those that match the fixed order link, strike,
// bold, italic, code from the outermost on.
// `everyQuote`: every double quote of the text is escaped too.
// `bracketsAsTyped`: the text's "[", "]" and "!" are escaped only where the
// minimal writing escapes them.
void writeInlineItems(const std::vector<H2MInline::Item> &items, H2MWriter *writer,
    H2MInlineMode mode, bool minimal, bool shared, bool everyQuote = false,
    bool bracketsAsTyped = false);

// True when a text of `items` holds a picture's source ("![alt](address)"),
// which is written as it stands (see h2mspanwriter.cpp).
bool inlineItemsHoldPictureSources(const std::vector<H2MInline::Item> &items);

// True when no run of `items` has more than one marker, so that no marker
// nests in another: writeInlineItems() then writes the same whatever
// `shared` is.
bool inlineItemsNestOneWay(const std::vector<H2MInline::Item> &items, H2MInlineMode mode);

// True when writeInlineItems() writes `items` the same whatever `minimal`
// and `shared` are: no text holds a character that only the full escaping
// escapes, and no run has more than one marker, so that no marker nests in
// another and the order of nesting never matters; and no quotes may pair
// (below).
bool inlineItemsWriteOneWay(const std::vector<H2MInline::Item> &items, H2MInlineMode mode);

// True when a double quote of the text may pair with another that the
// page reads as a quotation over a marker's edge or into a formula or raw
// HTML holding one, which the quotation cuts: the text holds a double
// quote, and a run has a marker or a formula or raw HTML holds one. Only
// the read-back tells; escaping every double quote mends it.
bool inlineQuotesMayPair(const std::vector<H2MInline::Item> &items, H2MInlineMode mode);

// `c` repeated once more than its longest run in `text`, at least `minimum`
// times: a fence that nothing inside closes.
QString markdownFence(const QString &text, QChar c, int minimum);

// A link or picture destination with its title, in angle brackets when the
// address holds spaces or paired parentheses, with unpaired ones escaped.
// `emptyLabels`: an address's line of "[]:" is escaped too (see
// h2mspanwriter.cpp), for a link with more of its block after it;
// `definitionAfter`: so is a last line opening with "[", for a link whose
// line goes on with a "]" that ":" follows. A title whose last line opens
// with "[" is in single quotes where it can be. `tagOpen`: an earlier
// picture of the block leaves a tag open (see markdownLeavesTagOpen()),
// and the address is in no angle brackets, whose ">" would close it.
QString markdownDestination(const QString &href, const QString &title, bool emptyLabels = false,
    bool definitionAfter = false, bool tagOpen = false);

// A picture's destination and title, as markdownDestination() writes them.
// Where `description` holds a backtick, the address's are escaped: the
// description is written as it stands, and a backtick of it would open a
// code span that one of the address closes (no picture then); where it
// leaves a tag open, the address is in no angle brackets, whose ">" would
// close the tag over the picture's "](". `inCell`:
// the picture stands in a table cell, where the address's bars are escaped.
QString markdownPictureDestination(const QString &href, const QString &title,
    const QString &description, bool inCell, bool tagOpen = false);

// Whether `markdown`, written as it stands, holds a "<" that the page takes
// for the start of a tag and no ">" after it that ends the tag: the tag
// runs on to the next ">" the block holds.
bool markdownLeavesTagOpen(QStringView markdown);

// Spaces to write before a paragraph's continuation line that starts with
// `line`, text that cannot be escaped (code, a formula's source), so that
// the line opens no block and makes no heading or table of the line above:
// enough for four columns, past which nothing starts a block inside a
// paragraph. Empty when the line starts with a letter or a backslash, or is
// indented that far already.
QString continuationIndent(QStringView line);
