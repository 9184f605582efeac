#include "mrendererspannodes.h"

#include "mnode.h"
#include "theme/mtheme.h"

#include <QTextCursor>
#include <QVariant>

namespace {

void SetCharProperty(QTextCursor *cursor, int property, const QVariant &value)
{
    QTextCharFormat format = cursor->charFormat();
    format.setProperty(property, value);
    cursor->setCharFormat(format);
}

void MergeAndSet(QTextCursor *cursor, const QTextCharFormat &modifier)
{
    QTextCharFormat format = cursor->charFormat();
    format.merge(modifier);
    cursor->setCharFormat(format);
}

bool IsCodeBlockText(const MRendererNode *node)
{
    const MRendererNode *code = node->parentNode();
    return code && code->nodeType() == MNodeCode && code->parentNode()
        && code->parentNode()->nodeType() == MNodePre;
}

} // namespace

MRendererTextNode::MRendererTextNode(const QString &text)
    : text_(text)
{
}

void MRendererTextNode::render(QTextCursor *cursor)
{
    QString text = text_;
    if (IsCodeBlockText(this)) {
        // Indentation and blank lines are part of the code; only the line
        // feed that closes the last line ends no line of its own.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
    } else if (!findAncestor(MNodeParagraph)) {
        text = text.trimmed();
    }
    if (!text.isEmpty())
        cursor->insertText(text);
}

void MRendererEmphasisNode::begin(QTextCursor *cursor)
{
    SetCharProperty(cursor, QTextFormat::FontItalic, true);
}

void MRendererEmphasisNode::end(QTextCursor *cursor)
{
    SetCharProperty(cursor, QTextFormat::FontItalic, false);
}

void MRendererDoubleEmphasisNode::begin(QTextCursor *cursor)
{
    SetCharProperty(cursor, QTextFormat::FontWeight, QFont::Bold);
}

void MRendererDoubleEmphasisNode::end(QTextCursor *cursor)
{
    SetCharProperty(cursor, QTextFormat::FontWeight, QFont::Normal);
}

void MRendererUnderlineNode::begin(QTextCursor *cursor)
{
    QTextCharFormat format = MTheme::markdownCharFormat();
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    format.setUnderlineColor(QColor("#cc0000"));
    cursor->mergeCharFormat(format);
}

void MRendererStrikeThroughNode::begin(QTextCursor *cursor)
{
    SetCharProperty(cursor, QTextFormat::FontStrikeOut, true);
}

void MRendererCodeNode::begin(QTextCursor *cursor)
{
    if (parentNode() && parentNode()->nodeType() == MNodePre)
        cursor->setCharFormat(MTheme::codeCharFormat());
    else
        cursor->mergeCharFormat(MTheme::inlineCodeCharFormat());
}

void MRendererQuoteNode::begin(QTextCursor *cursor)
{
    cursor->insertText(QStringLiteral("\""));
}

void MRendererQuoteNode::end(QTextCursor *cursor)
{
    cursor->insertText(QStringLiteral("\""));
}

void MRendererEscapeNode::begin(QTextCursor *cursor)
{
    QTextCharFormat background;
    background.setBackground(MTheme::escapeBackgroundColor());
    MergeAndSet(cursor, background);
}

void MRendererEscapeNode::end(QTextCursor *cursor)
{
    cursor->setCharFormat(savedCharFormat());
}

void MRendererLineBreakNode::render(QTextCursor *cursor)
{
    insertBlock(cursor);
}

void MRendererLinkNode::begin(QTextCursor *cursor)
{
    QTextCharFormat format = cursor->charFormat();
    format.setAnchor(true);
    format.setAnchorHref(property("href").toString());
    format.merge(MTheme::linkCharFormat());
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    cursor->setCharFormat(format);
}
