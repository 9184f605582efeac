#include "shortcutactions.h"

#include "basetextedit.h"

#include <QTextBlock>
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

// The closing text goes in first, so the start stays where it was.
void ShortcutEditorWrap::run(QKeyEvent *)
{
    BaseTextEdit *edit = editor();
    if (!edit)
        return;
    const int start = edit->selectionStart();
    const int end = edit->selectionEnd();
    edit->insert(end, closing_);
    edit->insert(start, opening_);
    edit->select(start + opening_.length(), end + opening_.length());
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
    if (marker > 0)
        edit->remove(start, start + marker);
    if (level_ > 0)
        edit->insert(start, QString(level_, QLatin1Char('#')) + QLatin1Char(' '));
}
