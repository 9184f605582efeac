/*
 * Implements the code-block key handling declared in the header. preKeyPress runs before the
 * editor's own key handling and rewrites a selection spanning several lines for Tab or Shift+Tab.
 * postKeyPress runs after it and sends each key to one private handler, which corrects what the
 * editor just did: reindent after Return or a lone "}", close an opening bracket, step over a
 * closing bracket, turn a typed tab into spaces, or trim Backspace to a tab stop. Each handler
 * edits through a cursor on the document at the caret position passed in, and no handler keeps
 * state between calls.
 */
#include "codeeditorai.h"

#include "quicktextedit.h"

#include <QDebug>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace silk {

namespace {

// One indentation level, in spaces; indentFor, indentText, unindentText, tabToSpaces and
// backspaceToTabStop all measure by it.
constexpr int kIndentWidth = 4;
// QTextCursor::selectedText() returns the breaks between blocks as U+2029, so selected lines are
// split and joined on this character.
const QChar kParagraphSeparator(0x2029);

// Passes with no modifier, or with Shift alone or Keypad alone; Shift and Keypad together, or any
// Ctrl, Alt or Meta, fails, so postKeyPress leaves shortcuts alone.
bool HasPlainModifiers(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier
        || modifiers == Qt::KeypadModifier;
}

bool IsIndentKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier;
}

// Shift+Tab arrives as Key_Backtab; only Shift has to be set, and unlike IsIndentKey other
// modifiers may be held with it.
bool IsUnindentKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Backtab && event->modifiers().testFlag(Qt::ShiftModifier);
}

void InsertIndent(QTextCursor &cursor, const QTextBlock &block, int n)
{
    // A width of zero or less means no indentation, so nothing is inserted and the cursor does not
    // move.
    if (n <= 0)
        return;
    cursor.setPosition(block.position());
    cursor.insertText(CodeEditorAI::spaces(n));
}

} // namespace

// --- Helpers ----------------------------------------------------------------

int CodeEditorAI::leadingSpaces(const QTextBlock &block)
{
    const QString text = block.text();
    int n = 0;
    // Stops at the first character that is not a space, so a tab ends the count; an empty block
    // gives 0.
    while (n < text.size() && text.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

void CodeEditorAI::removeLeadingSpaces(QTextCursor &cursor, const QTextBlock &block)
{
    const int n = leadingSpaces(block);
    cursor.setPosition(block.position());
    // Selects exactly the n leading spaces; when n is 0 the selection is empty and nothing is
    // removed.
    cursor.setPosition(block.position() + n, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

QString CodeEditorAI::spaces(int n)
{
    // Negative widths clamp to 0, so an indentFor result below zero becomes an empty string.
    return QString(std::max(n, 0), QLatin1Char(' '));
}

int CodeEditorAI::indentFor(const QTextBlock &block)
{
    const QTextBlock previous = block.previous();
    // The first block has no previous block, so its target is 0, or -4 if it ends in "}".
    const int base = previous.isValid() ? leadingSpaces(previous) : 0;
    const bool opens
        = previous.isValid() && previous.text().trimmed().endsWith(QLatin1Char('{'));
    const bool closes = block.text().trimmed().endsWith(QLatin1Char('}'));
    // Example: after "    if (x) {" a line "foo();" gets 8, and a line "}" gets 4 because opens
    // and closes cancel out. After "    foo();" a line "}" gets 0.
    if (opens && !closes)
        return base + kIndentWidth;
    if (closes && !opens)
        return base - kIndentWidth;
    return base;
}

QChar CodeEditorAI::closingBracket(QChar opener)
{
    switch (opener.unicode()) {
    case '(':
        return QLatin1Char(')');
    case '[':
        return QLatin1Char(']');
    case '{':
        return QLatin1Char('}');
    default:
        return QChar();
    }
}

QChar CodeEditorAI::openingBracket(QChar closer)
{
    switch (closer.unicode()) {
    case ')':
        return QLatin1Char('(');
    case ']':
        return QLatin1Char('[');
    case '}':
        return QLatin1Char('{');
    default:
        return QChar();
    }
}

bool CodeEditorAI::isBalanced(const QString &text, QChar opener)
{
    const QChar closer = closingBracket(opener);
    int open = 0;
    for (const QChar c : text) {
        if (c == opener) {
            ++open;
        } else if (c == closer) {
            // A closer before any opener fails at once, even if the counts later even out: ")(" is
            // false.
            if (open == 0)
                return false;
            --open;
        }
    }
    return open == 0;
}

QString CodeEditorAI::indentText(const QString &text)
{
    const QString indent = spaces(kIndentWidth);
    QString result = indent + text;
    // Adding the indent after every separator as well as at the start indents each line. Example:
    // "a" U+2029 "b" becomes "    a" U+2029 "    b".
    result.replace(kParagraphSeparator, kParagraphSeparator + indent);
    return result;
}

QString CodeEditorAI::unindentText(const QString &text)
{
    QStringList lines = text.split(kParagraphSeparator);
    for (QString &line : lines) {
        int width = 0;
        int removed = 0;
        for (; removed < line.size(); ++removed) {
            const QChar c = line.at(removed);
            // Example: for "  \tx" the two spaces reach width 2, and the tab would make 6, which
            // passes 4, so "\tx" remains.
            const int step = c == QLatin1Char(' ') ? 1 : c == QLatin1Char('\t') ? kIndentWidth : 0;
            if (step == 0 || width + step > kIndentWidth)
                break;
            width += step;
        }
        line.remove(0, removed);
    }
    return lines.join(kParagraphSeparator);
}

// --- Before the default handling -------------------------------------------------

void CodeEditorAI::preKeyPress(
    QuickTextEdit *editor, QKeyEvent *event, QTextDocument *document, QTextBlock, int)
{
    const bool indent = IsIndentKey(event);
    if (!indent && !IsUnindentKey(event))
        return;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // The selection is widened to whole blocks. The end stops before the last block's terminating
    // separator, which length() counts, hence the -1.
    const QTextBlock first = document->findBlock(editor->selectionStart());
    const QTextBlock last = document->findBlock(editor->selectionEnd());
    cursor.setPosition(first.position());
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    const QString lines = cursor.selectedText();
    // A selection within one block holds no separator, so the key goes on to the editor and then
    // to postKeyPress; the edit block is closed empty.
    if (!lines.contains(kParagraphSeparator)) {
        cursor.endEditBlock();
        return;
    }
    // The replacement happens inside the edit block, so it is one undo step; accepting the event
    // tells the caller the key is handled.
    cursor.insertText(indent ? indentText(lines) : unindentText(lines));
    cursor.endEditBlock();
    event->accept();
}

// --- After the default handling --------------------------------------------------

void CodeEditorAI::postKeyPress(
    QuickTextEdit *editor, QKeyEvent *event, QTextDocument *document, QTextBlock block, int position)
{
    QTextCursor cursor(document);
    cursor.setPosition(position);
    // Key codes only: the typed text is page content.
    qDebug() << "[CodeEditorAI] key:" << event->key() << "text length:" << event->text().size();
    if (!HasPlainModifiers(event) || !block.isValid())
        return;
    const QString text = event->text();
    const QChar typed = text.size() == 1 ? text.at(0) : QChar();
    // Order matters: "}" is tested before the bracket cases, so a typed "}" only reindents and
    // never steps over an existing "}".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        reindentReturn(cursor, block);
    else if (typed == QLatin1Char('}'))
        reindentClosingBrace(cursor, block);
    else if (!closingBracket(typed).isNull())
        pairBracket(editor, cursor, typed, position);
    else if (typed == QLatin1Char(')') || typed == QLatin1Char(']'))
        stepOverBracket(editor, cursor, block, typed, position);
    else if (event->key() == Qt::Key_Tab)
        tabToSpaces(cursor, block, position);
    else if (event->key() == Qt::Key_Backspace)
        backspaceToTabStop(cursor, block, position);
}

void CodeEditorAI::reindentReturn(QTextCursor &cursor, const QTextBlock &block)
{
    qDebug() << "[CodeEditorAI] prev block: length" << block.previous().text().size();
    // Block is the line holding the caret after the editor split the line. Its indentation comes
    // from the line above and goes in front of any text that moved down.
    InsertIndent(cursor, block, indentFor(block));
}

void CodeEditorAI::reindentClosingBrace(QTextCursor &cursor, const QTextBlock &block)
{
    // Only a line that is nothing but "}" (white space aside) is realigned; "} else {" keeps its
    // indentation.
    if (block.text().trimmed() != QLatin1String("}"))
        return;
    reindent(cursor, block);
}

void CodeEditorAI::reindent(QTextCursor &cursor, const QTextBlock &block)
{
    // The old spaces go first so the new width replaces them rather than adding to them.
    removeLeadingSpaces(cursor, block);
    InsertIndent(cursor, block, indentFor(block));
}

void CodeEditorAI::pairBracket(QuickTextEdit *editor, QTextCursor &cursor, QChar opener, int position)
{
    cursor.insertText(QString(closingBracket(opener)));
    // The closer was inserted at the caret, just past the opener, and the caret is then put back
    // at position, between the pair.
    editor->setCursorPosition(position);
}

void CodeEditorAI::stepOverBracket(QuickTextEdit *editor, QTextCursor &cursor,
    const QTextBlock &block, QChar closer, int position)
{
    const QString before = block.text();
    // Example: on "f(x)" with the caret after "x", typing ")" gives "f(x))" and index 3, so
    // before.at(4) is ")" and next is true.
    const int index = position - 1 - block.position();
    cursor.deletePreviousChar();
    const bool next = index >= 0 && index + 1 < before.size() && before.at(index + 1) == closer;
    // block.text() is read again after the deletion, so the balance test sees the line without the
    // typed closer; an unbalanced line gets the closer typed back in.
    if (next && isBalanced(block.text(), openingBracket(closer))) {
        editor->setCursorPosition(position);
        return;
    }
    cursor.insertText(QString(closer));
}

void CodeEditorAI::tabToSpaces(QTextCursor &cursor, const QTextBlock &block, int position)
{
    // Removes the tab the editor inserted before deciding what goes in instead.
    cursor.deletePreviousChar();
    const int leading = leadingSpaces(block);
    const int column = position - block.position();
    // Reindenting a line that already stands at its indent would make Tab
    // do nothing (on a code block's first line, always): it indents.
    const bool inIndentation = block.text().isEmpty() || (column <= leading && leading > 0);
    if (inIndentation && indentFor(block) != leading) {
        reindent(cursor, block);
        return;
    }
    // Otherwise four spaces go in where the tab was, not aligned to a tab stop.
    cursor.insertText(spaces(kIndentWidth));
}

void CodeEditorAI::backspaceToTabStop(QTextCursor &cursor, const QTextBlock &block, int position)
{
    const int leading = leadingSpaces(block);
    const int column = position - block.position();
    // At column 0 nothing of the indentation stands before the caret.
    if (column <= 0 || column > leading)
        return;
    // Distance back to the previous multiple of four, or a full level when the column is already
    // on one. Example: column 6 gives 2, column 8 gives 4; then capped by leading.
    const int toStop = column % kIndentWidth == 0 ? kIndentWidth : column % kIndentWidth;
    const int n = std::min(toStop, leading);
    // The spaces are taken from the block start rather than before the caret; since all of them
    // are spaces, the line shifts by the same width.
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + n, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

} // namespace silk
