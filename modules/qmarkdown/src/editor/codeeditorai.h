#pragma once

// The small code editor inside fenced code blocks: new lines take the
// indentation of the line before (one level deeper after "{"), a lone "}"
// lines up with its opening line, opening brackets get their closing
// partner, a typed closing bracket steps over an existing one, Tab indents
// by four spaces, Backspace in the indentation goes back to a tab stop, and
// Tab or Shift+Tab on several selected lines indents or unindents them.
//
// It has no state: the block event context owns one and hands it the key
// events that arrive in a code block, before the editor's own key handling
// (preKeyPress, which may accept the event and replace it) and after it
// (postKeyPress, which corrects what it did). Indentation is measured and
// written in spaces, one level being four; lines are the document's blocks.
//
// GUI thread only.

#include <QObject>
#include <QString>
#include <QTextBlock>

class QKeyEvent;
class QTextCursor;
class QTextDocument;
class QuickTextEdit;

namespace silk {

class CodeEditorAI : public QObject
{
    Q_OBJECT

public:
    CodeEditorAI() = default;

    // After the default handling, with the block holding the caret and the
    // caret position. Only keys without modifiers (Shift or Keypad alone
    // allowed) are looked at; the editor's caret moves only through
    // QuickTextEdit::setCursorPosition.
    virtual void postKeyPress(QuickTextEdit *editor, QKeyEvent *event, QTextDocument *document,
        QTextBlock block, int position);
    // Before the default handling: Tab or Shift+Tab over a selection of
    // several lines indents or unindents them as one undo step and accepts
    // the event. Anything else is left alone.
    virtual void preKeyPress(QuickTextEdit *editor, QKeyEvent *event, QTextDocument *document,
        QTextBlock block, int position);

    // The ' ' characters at the start of the block (tabs do not count).
    static int leadingSpaces(const QTextBlock &block);
    // Deletes them through `cursor`, which is left at the block start.
    static void removeLeadingSpaces(QTextCursor &cursor, const QTextBlock &block);
    static QString spaces(int n);
    // The indentation the block should have, from the line before it: the
    // same, four more after "{", four less for a line ending in "}". May be
    // 0 or less, which means none.
    static int indentFor(const QTextBlock &block);
    // The partner of "(", "[" or "{" (and the reverse); a null character
    // for anything else.
    static QChar closingBracket(QChar opener);
    static QChar openingBracket(QChar closer);
    // Whether the pair of `opener` is balanced in the text (other brackets
    // ignored); a closer with nothing open makes it false.
    static bool isBalanced(const QString &text, QChar opener);
    // Four spaces before every line (lines separated by U+2029).
    static QString indentText(const QString &text);
    // Up to four columns of leading white space off every line: a space is
    // one column, a tab four; white space that would pass four stays.
    static QString unindentText(const QString &text);

private:
    static void reindentReturn(QTextCursor &cursor, const QTextBlock &block);
    static void reindentClosingBrace(QTextCursor &cursor, const QTextBlock &block);
    static void reindent(QTextCursor &cursor, const QTextBlock &block);
    static void pairBracket(QuickTextEdit *editor, QTextCursor &cursor, QChar opener, int position);
    static void stepOverBracket(QuickTextEdit *editor, QTextCursor &cursor, const QTextBlock &block,
        QChar closer, int position);
    static void tabToSpaces(QTextCursor &cursor, const QTextBlock &block, int position);
    static void backspaceToTabStop(QTextCursor &cursor, const QTextBlock &block, int position);
};

} // namespace silk
