#pragma once

// Markdown typed line by line becomes the one construct it spells. The block
// event context renders each block when the caret leaves it; on its own a
// typed line would then be a construct of its own (three items, three
// lists). This class holds the rules that tie the lines together:
// - a list item rendered next to an item of a list of its kind, at its
//   level, joins that list; its typed indentation sets its level;
// - Tab in a list item nests it under the item before, Shift+Tab lifts it;
// - Return after a list item, a quote line or an opening code fence
//   continues the construct: the new line is an item of that list, a line
//   of that quote, the first line of that code frame;
// - Return on an empty item ends its list (a nested one goes up a level),
//   on an empty quote line ends the quote, and on a closing fence leaves the
//   code frame;
// - a typed "$$" opens a display formula: the lines up to the closing "$$"
//   stay source and are rendered together, as one formula;
// - a table's header line stays source until the line after it shows
//   whether it is one; a delimiter row renders both as a table, and Return
//   there puts the caret in the table's first row. Return in a table's
//   last row adds a row, on an empty last row ends the table; a row typed
//   under a table, or typed with its bars into a row's first cell, joins
//   it.
//
// GUI thread only; the context owns one and calls it around its own steps.

#include <QString>
#include <QTextBlock>
#include <QTextCursor>

class BaseTextEdit;
class QTextDocument;
class QTextFrame;

class TypedConstructs
{
public:
    TypedConstructs(QTextDocument *document, BaseTextEdit *editor);

    // What leaving a source block does with it.
    enum class Leave {
        Render, // on its own, as always
        KeepSource, // a line of a construct still open
        RenderRun, // with the source lines above it, as one construct
    };
    Leave onLeave(const QTextBlock &block) const;
    // The first block of the run `last` closes (see Leave::RenderRun).
    QTextBlock runStart(const QTextBlock &last) const;

    // True when the markdown opens a quote or a code fence.
    static bool makesFrame(const QString &markdown);
    // Takes the empty block out unless it is the block a frame needs after
    // it.
    static void removeEmptyBlock(const QTextBlock &block);
    // The block after the empty one takes its place, with its formats. Safe
    // inside the edit block that made a frame before it, where the frame
    // tree is not built yet.
    static void pullNextBlockInto(const QTextBlock &block);

    // The list level a typed item line asks for by its indentation (1 for
    // none), or 0 when the text is no list item.
    static int typedListLevel(const QString &text);
    // After text was typed at `position`: a marker typed at the start of a
    // line that already stands in a list item or a quote goes, since the
    // line shows it already. An item marker sets the item's level by its
    // indentation and the list's kind by its own.
    void onTextTyped(int position);
    // After `block` was rendered: an item joins its neighbours' list.
    void joinList(const QTextBlock &block, int level) const;
    // Tab (`deeper`) or Shift+Tab in a list item at `position`: the item
    // nests under the one before it, or goes up a level. True when the
    // caret stands in a list item, which takes the key even when the item
    // cannot move (a first item, an item at the top level). In an empty
    // item the levels moved count as indentation typed before a marker
    // typed next ("- a", Return, Tab, "- b" nests b, as typed).
    bool shiftItem(int position, bool deeper);

    // A plain Return at `position`, before the editor handles it; true when
    // it was taken (the construct ended or the fence closed).
    bool takeReturn(int position) const;
    // After a plain Return that rendered the block it left: the caret's new
    // block continues the construct that block became.
    void continueAfterReturn(int position) const;

private:
    bool takeItemMarker(const QTextBlock &block, const QString &typed);
    void moveItem(const QTextBlock &block, int level, bool ordered) const;
    bool dropRepeatedQuoteMarker(const QTextBlock &block, const QString &typed) const;
    bool endList(QTextBlock block) const;
    bool leaveQuote(const QTextBlock &block) const;
    bool closeFence(const QTextBlock &block) const;
    // Return in a table's last row: a new row, or, when the row is empty,
    // the caret under the table without it.
    bool nextTableRow(const QTextBlock &block) const;
    // Puts the caret in an empty block right after the frame.
    void caretAfterFrame(QTextFrame *frame) const;
    // Moves the caret from the empty block `from` into a new last block
    // of the frame (into its only block when that is empty).
    void caretIntoFrame(QTextFrame *frame, const QTextBlock &from) const;

    QTextDocument *document_;
    BaseTextEdit *editor_;
    // The empty item Tab or Shift+Tab last moved, and by how many levels:
    // a marker typed into it next counts them as its indentation.
    QTextCursor tabbed_;
    int tabs_ = 0;
};
