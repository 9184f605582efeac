#include "shortcutactions.h"

#include "basetextedit.h"
#include "meventcontext.h"
#include "wrapspans.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

ShortcutBase::ShortcutBase(QObject *editor)
    : QObject(editor)
{
}

BaseTextEdit *ShortcutBase::editor() const
{
    return qobject_cast<BaseTextEdit *>(parent());
}

// ===========================================================================
// Markers around the selection
// ===========================================================================

ShortcutEditorWrap::ShortcutEditorWrap(QObject *editor, const QString &opening, const QString &closing)
    : ShortcutBase(editor)
    , opening_(opening)
    , closing_(closing)
{
}

namespace {

// The selection [start, end) as the markers take it: blanks at its ends left
// out, and no construct split (wrapRangeInBlock). A selection over several
// blocks is adjusted at each of its ends in the end's own block.
WrapRange markerRange(const QTextDocument *document, int start, int end)
{
    const QTextBlock first = document->findBlock(start);
    QTextBlock last = document->findBlock(end);
    // A selection that runs up to the next block's start ends with the
    // paragraph before it.
    while (end > start && last != first && end == last.position()) {
        last = last.previous();
        end = last.position() + last.length() - 1;
    }
    if (first == last) {
        const WrapRange inBlock = wrapRangeInBlock(first.text(), start - first.position(), end - first.position());
        return { first.position() + inBlock.start, first.position() + inBlock.end };
    }
    const int firstLength = first.length() - 1;
    const WrapRange head = wrapRangeInBlock(first.text(), start - first.position(), firstLength);
    const WrapRange tail = wrapRangeInBlock(last.text(), 0, end - last.position());
    return { first.position() + head.start, last.position() + tail.end };
}

} // namespace

// The closing text goes in first, so the start stays where it was; all of
// it is one undo step.
void ShortcutEditorWrap::run(QKeyEvent *)
{
    BaseTextEdit *edit = editor();
    if (!edit)
        return;
    QTextCursor step(edit->document());
    step.beginEditBlock();
    // Markers go into markdown: a selection dragged over a rendered block
    // is taken to that block's source first.
    edit->eventContext()->showSelectionSource(edit->selectionStart(), edit->selectionEnd());
    const WrapRange range = markerRange(edit->document(), edit->selectionStart(), edit->selectionEnd());
    edit->insert(range.end, closing_);
    edit->insert(range.start, opening_);
    step.endEditBlock();
    edit->select(range.start + opening_.length(), range.end + opening_.length());
}

ShortcutEditorBold::ShortcutEditorBold(QObject *editor)
    : ShortcutEditorWrap(editor, QStringLiteral("**"), QStringLiteral("**"))
{
}

ShortcutEditorItalic::ShortcutEditorItalic(QObject *editor)
    : ShortcutEditorWrap(editor, QStringLiteral("*"), QStringLiteral("*"))
{
}

ShortcutEditorLink::ShortcutEditorLink(QObject *editor)
    : ShortcutEditorWrap(editor, QStringLiteral("[link]("), QStringLiteral(")"))
{
}

ShortcutEditorImage::ShortcutEditorImage(QObject *editor)
    : ShortcutEditorWrap(editor, QStringLiteral("![image]("), QStringLiteral(")"))
{
}

ShortcutEditorStrikeThrough::ShortcutEditorStrikeThrough(QObject *editor)
    : ShortcutEditorWrap(editor, QStringLiteral("~~"), QStringLiteral("~~"))
{
}

// ===========================================================================
// Code block and headings
// ===========================================================================

ShortcutEditorCode::ShortcutEditorCode(QObject *editor)
    : ShortcutBase(editor)
{
}

void ShortcutEditorCode::run(QKeyEvent *)
{
    if (BaseTextEdit *edit = editor())
        edit->insertCode();
}

ShortcutEditorHeader::ShortcutEditorHeader(QObject *editor, int level)
    : ShortcutBase(editor)
    , level_(level)
{
}

namespace {

// The length of a leading "#" run and the blank after it; 0 when the text
// does not start with one.
int headingMarkerLength(const QString &text)
{
    int hashes = 0;
    while (hashes < text.length() && text.at(hashes) == QLatin1Char('#'))
        ++hashes;
    const bool blank = hashes < text.length() && text.at(hashes) == QLatin1Char(' ');
    return hashes > 0 && blank ? hashes + 1 : 0;
}

} // namespace

void ShortcutEditorHeader::run(QKeyEvent *)
{
    BaseTextEdit *edit = editor();
    if (!edit)
        return;
    const QTextBlock block = edit->document()->findBlock(edit->cursorPosition());
    const int start = block.position();
    const int marker = headingMarkerLength(block.text());
    QTextCursor step(edit->document());
    step.beginEditBlock();
    if (marker > 0)
        edit->remove(start, start + marker);
    if (level_ > 0)
        edit->insert(start, QString(level_, QLatin1Char('#')) + QLatin1Char(' '));
    step.endEditBlock();
}
