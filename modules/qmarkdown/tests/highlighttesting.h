#pragma once

// Helpers of the highlighter tests: documents to highlight, the formats the
// highlighter laid over a block, and names for the kinds of format.

#include "formattable.h"
#include "roundtrip.h"
#include "roundtriphost.h"
#include "markdownhighlighter.h"
#include "theme/mtheme.h"
#include "theme/mtheme_p.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextDocument>
#include <QTextLayout>

#include <map>
#include <memory>
#include <string>

namespace pennaro::test {

// The highlighter with a count of the blocks it highlighted.
class CountingHighlighter : public MarkdownHighlighter
{
public:
    explicit CountingHighlighter(QTextDocument *document)
        : MarkdownHighlighter(document, 0, nullptr)
    {
    }
    int highlighted = 0;

protected:
    using MarkdownHighlighter::highlightBlock;
    void highlightBlock(silk::HighlightLine &line) override
    {
        ++highlighted;
        MarkdownHighlighter::highlightBlock(line);
    }
};

inline void PinScale()
{
    MThemePrivate::setScale(1);
}

inline silk::FormatTable Formats()
{
    PinScale();
    return silk::FormatTable::build();
}

// The highlighter's format at `position` of `block` (empty when none).
inline QTextCharFormat FormatAt(const QTextBlock &block, int position)
{
    QTextCharFormat found;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (position >= range.start && position < range.start + range.length)
            found = range.format;
    }
    return found;
}

// The token a format colours with, or "" for plain code and "-" for none.
inline std::string TokenOf(const QTextCharFormat &format)
{
    static const std::map<QRgb, std::string> tokens = {
        { qRgb(249, 38, 114), "keyword" },
        { qRgb(163, 155, 78), "string" },
        { qRgb(117, 113, 94), "comment" },
        { qRgb(84, 174, 191), "type" },
        { qRgb(219, 135, 68), "other" },
        { qRgb(174, 129, 255), "number" },
        { qRgb(1, 138, 15), "builtin" },
    };
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return format.hasProperty(QTextFormat::FontFamily) ? "" : "-";
    const auto it = tokens.find(format.foreground().color().rgb());
    return it == tokens.end() ? "?" : it->second;
}

// A page with one code frame holding `lines`, highlighted. The frame comes
// from the load path, as real pages have it; the lines are typed into it, so
// that they may hold fence lines.
struct CodePage
{
    CodePage(const std::string &language, const QStringList &lines)
    {
        PinScale();
        pennaro::roundtrip::loadMarkdown(
            QStringLiteral("before\n\n```%1\nx\n```\n\nafter\n").arg(QString::fromStdString(language)),
            &host);
        QTextDocument *document = host.document();
        QTextBlock placeholder = document->begin();
        while (placeholder.isValid() && placeholder.text() != QLatin1String("x"))
            placeholder = placeholder.next();
        QTextCursor cursor(placeholder);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(lines.join('\n'));
        document->documentLayout();
        highlighter = std::make_unique<MarkdownHighlighter>(document, 0, nullptr);
        highlighter->rehighlight();
        for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
            if (document->frameAt(b.position()) != document->rootFrame())
                code.append(b);
        }
    }

    pennaro::roundtrip::RoundTripHost host;
    std::unique_ptr<MarkdownHighlighter> highlighter;
    QVector<QTextBlock> code;
};

inline QTextBlock BlockAt(const QTextDocument &document, int number)
{
    return document.findBlockByNumber(number);
}

} // namespace pennaro::test
