// Span render nodes: the character formats of inline markdown, which the
// save path reads back (inline-code colour, escape background, anchors).
#include "documentdump.h"
#include "fakeeditorhost.h"
#include "renderhelpers.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using pennaro::test::FakeEditorHost;

namespace {

QString ColorName(const QBrush &brush)
{
    return brush.style() == Qt::NoBrush ? QString() : brush.color().name();
}

// The format properties a span node may set, in a fixed order.
QString DescribeFormat(const QTextCharFormat &format)
{
    QStringList parts;
    if (format.fontItalic())
        parts << "italic";
    if (format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() > QFont::Normal)
        parts << "bold";
    if (format.fontStrikeOut())
        parts << "strike";
    if (format.underlineStyle() != QTextCharFormat::NoUnderline) {
        parts << (format.hasProperty(QTextFormat::TextUnderlineColor)
                ? "underline=" + format.underlineColor().name()
                : QString("underline"));
    }
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        parts << "fg=" + ColorName(format.foreground());
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        parts << "bg=" + ColorName(format.background());
    if (format.isAnchor())
        parts << "anchor=" + format.anchorHref();
    if (format.hasProperty(QTextFormat::FontFamily))
        parts << "family=" + format.fontFamily();
    if (format.hasProperty(QTextFormat::FontPixelSize))
        parts << "px=" + QString::number(format.doubleProperty(QTextFormat::FontPixelSize));
    return parts.join(' ');
}

// Every fragment of the document as "text: format".
QStringList DescribeFragments(const QTextDocument *document)
{
    QStringList fragments;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString format = DescribeFormat(it.fragment().charFormat());
            fragments << it.fragment().text() + (format.isEmpty() ? QString() : ": " + format);
        }
    }
    return fragments;
}

struct SpanCase
{
    const char *name;
    const char *xhtml;
    std::vector<const char *> fragments;
};

class SpanFormats : public testing::TestWithParam<SpanCase>
{
};

TEST_P(SpanFormats, Fragments)
{
    FakeEditorHost host;
    pennaro::test::RenderPage(&host, GetParam().xhtml);
    QStringList expected;
    for (const char *fragment : GetParam().fragments)
        expected << QString::fromUtf8(fragment);
    EXPECT_EQ(DescribeFragments(host.document()).join(" | ").toStdString(),
        expected.join(" | ").toStdString());
}

const SpanCase kSpanCases[] = {
    { "Emphasis", "<p>a <em>b</em> c</p>", { "a ", "b: italic", " c" } },
    { "DoubleEmphasis", "<p><strong>b</strong> c</p>", { "b: bold", " c" } },
    { "NestedEmphasis", "<p><strong>a<em>b</em></strong></p>", { "a: bold", "b: italic bold" } },
    { "Underline", "<p><u>u</u> v</p>", { "u: underline=#cc0000", " v" } },
    { "StrikeThrough", "<p><del>s</del>x</p>", { "s: strike", "x" } },
    { "InlineCode", "<p>a <code>c</code></p>", { "a ", "c: fg=#1e6bb9 bg=#fafafa" } },
    { "CodeBlockText", "<pre><code>x\n</code></pre>", { "x: family=Consolas px=14" } },
    { "Escape", "<p>a<samp>*</samp>b</p>", { "a", "*: bg=#fafbfc", "b" } },
    { "EmphasisInsideLink", "<p><a href=\"http://h/\"><em>l</em>k</a> after</p>",
        { "l: italic underline fg=#1e6bb8 anchor=http://h/",
            "k: underline fg=#1e6bb8 anchor=http://h/", " after" } },
    { "Quotation", "<p>say <q>hi</q>.</p>", { "say \"hi\"." } },
    { "LineBreakStartsABlock", "<p>a<br/>b</p>", { "a", "b" } },
    { "ParagraphTextKeepsItsSpaces", "<p>x<em> a </em></p>", { "x", " a : italic" } },
    { "HeaderTextIsTrimmed", "<h3> t </h3>", { "t: bold px=22.4" } },
    // Trimming takes the white space at the block's edges, never the spaces
    // between words and spans.
    { "HeaderKeepsSpacesBesideSpans", "<h2>a <em>b</em> c</h2>",
        { "a : bold px=24", "b: italic bold px=24", " c: bold px=24" } },
    { "TightItemKeepsSpacesBesideSpans", "<ul>\n<li> a <code>b</code> c \n</li>\n</ul>",
        { "a ", "b: fg=#1e6bb9 bg=#fafafa", " c" } },
};

INSTANTIATE_TEST_SUITE_P(Spans, SpanFormats, testing::ValuesIn(kSpanCases),
    [](const testing::TestParamInfo<SpanCase> &info) { return std::string(info.param.name); });

} // namespace
