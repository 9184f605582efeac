/*
 * Builds the character formats for block states and code tokens from the markdown theme, and looks
 * them up by key. build reads the theme once and stores copies, so a table keeps the sizes and
 * fonts of the moment it was made. It must be built again to follow a change of scale. Token
 * formats are the theme's code format with only the foreground changed. Most other entries carry a
 * pixel size, some with colours.
 */
#include "formattable.h"

#include "theme/mtheme.h"

#include <QBrush>
#include <QColor>

namespace silk {

namespace {

// A format whose only property is the font pixel size.
QTextCharFormat Sized(int pixelSize)
{
    QTextCharFormat format;
    format.setProperty(QTextFormat::FontPixelSize, pixelSize);
    return format;
}

QTextCharFormat Coloured(QTextCharFormat format, const QColor &color)
{
    format.setForeground(color);
    return format;
}

void AddTokenFormats(QHash<int, QTextCharFormat> *formats)
{
    const QTextCharFormat code = MTheme::codeCharFormat();
    formats->insert(TokenKeyword, Coloured(code, QColor(249, 38, 114)));
    formats->insert(TokenString, Coloured(code, QColor(163, 155, 78)));
    formats->insert(TokenComment, Coloured(code, QColor(117, 113, 94)));
    formats->insert(TokenType, Coloured(code, QColor(84, 174, 191)));
    formats->insert(TokenOther, Coloured(code, QColor(219, 135, 68)));
    formats->insert(TokenNumber, Coloured(code, QColor(174, 129, 255)));
    formats->insert(TokenBuiltin, Coloured(code, QColor(1, 138, 15)));
}

} // namespace

FormatTable FormatTable::build()
{
    // The theme's size may have a fraction, which the cast drops.
    const int size = static_cast<int>(MTheme::defaultFontPixelSize());
    FormatTable table;
    QHash<int, QTextCharFormat> &f = table.formats_;
    // Levels 1 to 6 fill keys Heading1 through Heading6, 12 to 17.
    for (int level = 1; level <= 6; ++level)
        f.insert(Heading1 + level - 1, MTheme::headerCharFormat(level));
    QTextCharFormat rule = Sized(size);
    rule.setForeground(QColor(Qt::darkGray));
    rule.setBackground(QColor(Qt::lightGray));
    f.insert(ThematicBreak, rule);
    f.insert(ListItem, Sized(size));
    f.insert(TaskOpen, Coloured(Sized(size), QColor(123, 100, 223)));
    f.insert(TaskDone, Coloured(Sized(size), QColor(223, 50, 123)));
    f.insert(FencedCode, MTheme::codeCharFormat());
    f.insert(InlineCode, MTheme::inlineCodeCharFormat());
    f.insert(HtmlComment, Coloured(Sized(size), QColor(Qt::red)));
    f.insert(Markup, Coloured(Sized(size), QColor(204, 204, 204)));
    f.insert(SetextUnderline, Sized(size));
    f.insert(Plain, Sized(size));
    AddTokenFormats(&f);
    return table;
}

const QTextCharFormat &FormatTable::at(int key) const
{
    // Keys never inserted, such as FencedCodeComment, IndentedCode and the tilde fence states, get
    // this static empty format. The returned reference therefore stays valid after the call.
    static const QTextCharFormat empty;
    const auto it = formats_.constFind(key);
    return it == formats_.constEnd() ? empty : it.value();
}

} // namespace silk
