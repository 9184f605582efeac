// The fast reader of the module's own HTML builds exactly the tree the HTML5
// parser builds, or declines.
#include "dom/mhtmlfastreader.h"

#include "roundtrip.h"
#include "roundtriphost.h"

#include "dom/mhtmldom.h"
#include "dom/mhtmlnesting.h"
#include "export/mtexthtmlexporter.h"
#include "parser/pagexhtml.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using silk::MHtmlFastReader;
using silk::MHtmlNode;

namespace {

// The first difference between two trees as a path of child indexes and
// what differs, or an empty text.
std::string Difference(const MHtmlNode &a, const MHtmlNode &b, const std::string &path = "/")
{
    if (a.kind() != b.kind() || a.tag() != b.tag())
        return path + ": " + a.tag().toStdString() + " / " + b.tag().toStdString();
    if (a.text() != b.text())
        return path + ": text \"" + a.text().toStdString() + "\" / \"" + b.text().toStdString()
            + "\"";
    if (a.selfClosed() != b.selfClosed())
        return path + ": self-closed";
    if (!std::equal(a.attributes().begin(), a.attributes().end(), b.attributes().begin(),
            b.attributes().end()))
        return path + ": attributes";
    if (a.children().size() != b.children().size())
        return path + ": " + std::to_string(a.children().size()) + " / "
            + std::to_string(b.children().size()) + " children";
    for (size_t i = 0; i < a.children().size(); ++i) {
        if (a.children()[i]->parent() != &a)
            return path + std::to_string(i) + ": parent";
        const std::string found
            = Difference(*a.children()[i], *b.children()[i], path + std::to_string(i) + "/");
        if (!found.empty())
            return found;
    }
    return std::string();
}

// Whether the fast reader reads `html`; when it does, its tree must be the
// HTML5 parser's.
bool ReadsAsHtml5(const QByteArray &html, bool fragment)
{
    const auto fast = MHtmlFastReader::read(html, fragment);
    if (!fast)
        return false;
    const auto html5 = silk::parseHtmlWithHtml5ParserForTesting(html, fragment);
    EXPECT_EQ(Difference(*fast, *html5), "") << html.toStdString();
    return true;
}

QStringList CorpusPages()
{
    QStringList pages;
    for (const QString &root : { QStringLiteral(PENNARO_ROUNDTRIP_CORPUS_DIR),
             QStringLiteral(PENNARO_REAL_WORLD_CORPUS_DIR) }) {
        QDirIterator it(
            root, { QStringLiteral("*.md") }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            pages << it.next();
    }
    pages.sort();
    return pages;
}

} // namespace

TEST(HtmlFastReader, BuildsTheHtml5TreeOfWellNestedHtml)
{
    const char *const fragments[] = {
        "<p>a <em>b</em> <strong>c <code>d</code></strong></p>\n\n<h2>t</h2>",
        "<ul>\n<li>a</li>\n<li><p>b</p>\n<ol>\n<li>c</li>\n</ol></li>\n</ul>",
        "<pre><code class=\"language-js\">\nlet x = 1 &lt; 2;\n</code></pre>",
        "<ol start=\"3\">\n<li>c</li>\n</ol><pre class=\"html\"><code>&lt;div&gt;\n</code></pre>",
        "<pre>\nfirst line feed dropped</pre><pre>\n\nonly one</pre>",
        "<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n\n<tbody>\n<tr>\n<td "
        "style=\"text-align: "
        "center\">1</td>\n</tr>\n</tbody>\n</table>",
        "<blockquote>\n<p>q &amp; &quot;a&quot; &#39;b&#x27;</p>\n</blockquote>",
        "<p><a href=\"u?a=1&amp;b=2\" title=\"t\">l<img src=\"i.png\" alt=\"\" /></a><br/>x<br "
        "/>y</p>",
        "<p><time type=\"span\">x^2</time> <del>s</del> <samp>\\*</samp> <q>q</q> <kbd>&lt;b&gt;</kbd> 中文</p>",
        "<hr />\n<p>a</p><div>d</div>",
        "  <p> </p>  ",
        // Pasted HTML, and what the nesting bound made of it.
        "<p class=a id=x-1_2.3:4#5%6,7>b <b>c</b> <i>d</i> <s>e</s></p>",
        "<p><b id=0>x</b></p><p><b id=1>x</b></p>",
        // The raw HTML of real-world pages: custom elements, elements HTML
        // has no rule for, comments and numeric references.
        "<docs-warning type=\"x\">\n<p>a <em>b</em></p>\n<ul><li>c</li></ul></docs-warning>",
        "<ul><li><x-item><p>a</p></x-item><li-x>b</li-x></li></ul><p>a <my-el>b</my-el></p>",
        "<p>a <cite>b</cite> <abbr title=\"t\">c</abbr> <mark>d</mark> <small>e</small></p>",
        "<picture><source srcset=\"a.webp\" type=\"image/webp\"><img src=\"a.png\"></picture>",
        "<details><summary>s</summary>\n<p>a</p></details><section><h2>t</h2></section>",
        "<p>a<!-- c -->b</p><!----><!-- <p>x</p> -->\n<ul><!--x--><li>i</li></ul>",
        "<table><!--c--><tr><!--d--><td>a</td></tr></table><pre><!--c-->\nb</pre>",
        "<p>&#x3D; &#61; &#X2014;&#0000065; &#x1F600; &#233;</p><a href=\"a?b&#x3D;c\">l</a>",
        "<p><strong>&#32;b&#32;</strong>&#9;c</p><table>&#32;<tr><td>a</td></tr></table>",
        "<p>&apos;&nbsp;&copy;&reg;&trade;&mdash;&ndash;&hellip;&middot;&bull;&times;&divide;"
        "&deg;&plusmn;&laquo;&raquo;&lsquo;&rsquo;&ldquo;&rdquo;&larr;&rarr;&uarr;&darr;&harr;"
        "&lArr;&rArr;&hArr;&Rarr;&le;&ge;&ne;&infin;&sect;&para;&euro;&pound;&yen;&cent;&ensp;"
        "&emsp;&thinsp;&check;&hearts;&star;&starf;</p><p title=\"&copy;&#233;\">x</p>",
    };
    for (const char *html : fragments)
        EXPECT_TRUE(ReadsAsHtml5(html, true)) << html;

    const char *const documents[] = {
        "<html><head><meta><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" "
        "/></head><body style=\" font-family:'Sans'; font-weight:400;\">\n<p style=\" "
        "margin-top:0px;\">a<span style=\" font-weight:600;\">b</span></p>"
        "\n<table style=\"-qt-table-type: frame;\" bgcolor=\"#fafafa\">\n<tr>\n<td "
        "style=\"border: none;\">\n<p>code</p></td></tr></table>"
        "\n<ul style=\"margin-top: 0px;\"><li style=\"a\" style=\"b\" dir='rtl'>x</li>"
        "\n<ul><li>y</li></ul>\n<li>z</li></ul>"
        "\n<table border=\"1\"><thead>\n<tr>\n<td>h</td></tr></thead>\n<tr>\n<td>1</td></tr>"
        "\n<tr>\n<td>2</td></tr></table></body></html>",
    };
    for (const char *html : documents)
        EXPECT_TRUE(ReadsAsHtml5(html, false)) << html;

    // HTML5 makes up the html, head and body elements of a document that
    // begins with its content, and the end of the text ends them.
    const char *const impliedDocuments[] = {
        "<p>a</p>",
        " \n<p><b id=7>x</b></p>\n<ul><li>i</li></ul>",
        "text <em>first</em>",
        "<html><head></head><body><p>a</p>",
        "<html><head></head><body><p>a</p></body>",
        "<html><head></head><body><ul><li><p>open at the end",
    };
    for (const char *html : impliedDocuments)
        EXPECT_TRUE(ReadsAsHtml5(html, false)) << html;
    EXPECT_TRUE(ReadsAsHtml5("<div><p>open at the end", true));
    EXPECT_TRUE(ReadsAsHtml5("<table><tr><td>open at the end", true));
}

TEST(HtmlFastReader, DeclinesWhatItCannotReadExactly)
{
    const char *const fragments[] = {
        "<p>a<p>b</p></p>", // a paragraph closes the one open
        "<p><ul><li>a</li></ul></p>", // a block inside a paragraph
        "<span><h1>a</h1></span>",
        "<ul><li>a<li>b</li></li></ul>", // an open item closes
        "<a href=\"x\"><a href=\"y\">b</a></a>",
        "<p><em>a</p>b</em>", // misnested
        "<ul><li>a</ol></li></ul>",
        "<table><p>a</p></table>", // foster parenting
        "<table>text<tr><td>a</td></tr></table>",
        "<table><td>a</td></table>", // an implied row
        "<tr><td>a</td></tr>", // a row outside a table
        "<p>&notin &notanentity; &COPY;</p>", // named references the reader does not know
        "<p>a &amp b</p>",
        "<p>&#0;</p>", // numeric references HTML maps or treats apart
        "<p>&#x80;</p>",
        "<p>&#xD800;</p>",
        "<p>&#x110000;</p>",
        "<p>&#1;</p>",
        "<pre>&#10;a</pre>",
        "<p>&#65</p>",
        "<p>&#x;</p>",
        "<p>&#000000065;</p>",
        "<!-- a -- b --><p>a</p>", // comments HTML reads in ways of its own
        "<!-->a",
        "<!--->a",
        "<!-- a --!>b-->c",
        "<!-- a",
        "<!DOCTYPE html><p>a</p>",
        "<p><x-y><div>a</div></x-y></p>", // a block inside a paragraph
        "<x-y/>a", // a custom element stays open
        "<X-y>a</X-y>",
        "<annotation-xml>a</annotation-xml>",
        "<dialog>a</dialog>",
        "<x-y>a</x-z>",
        "<li><main><li>a</li></main></li>", // main does not end the item search there
        "<P>a</P>",
        "<p>a < b</p>",
        "<span/>a",
        "<p>a\rb</p>",
        "<p>a\x01</p>",
        "<image src=\"i\">",
        "<p class=a/>b</p>", // the "/" belongs to the value
        "<p class=a&amp;b>c</p>",
        "<p class=\"a\"b>c</p>",
        "</p>",
    };
    for (const char *html : fragments) {
        EXPECT_EQ(MHtmlFastReader::read(html, true), nullptr) << html;
        // The HTML5 parser reads it instead.
        const auto read = silk::parseHtmlFragment(html);
        const auto html5 = silk::parseHtmlWithHtml5ParserForTesting(html, true);
        EXPECT_EQ(Difference(*read, *html5), "") << html;
    }
    // Past the nesting bound in front of the HTML5 parser, which reads the
    // tags there as text.
    const silk::MHtmlNestingLimits limits;
    const auto nested = [](const char *open, const char *close, int depth) {
        return QByteArray(open).repeated(depth) + "x" + QByteArray(close).repeated(depth);
    };
    EXPECT_TRUE(ReadsAsHtml5(nested("<blockquote>", "</blockquote>", limits.maxDepth), true));
    EXPECT_EQ(
        MHtmlFastReader::read(nested("<blockquote>", "</blockquote>", limits.maxDepth + 1), true),
        nullptr);
    EXPECT_TRUE(ReadsAsHtml5(nested("<em>", "</em>", limits.maxFormatting), true));
    EXPECT_EQ(
        MHtmlFastReader::read(nested("<em>", "</em>", limits.maxFormatting + 1), true), nullptr);
    const QByteArray longLink
        = "<a href=\"" + QByteArray(limits.maxFormatting * 128, 'u') + "\">l</a>";
    EXPECT_EQ(MHtmlFastReader::read(longLink, true), nullptr);
    // A character HTML reads apart, wherever it stands in a text or value
    // (texts are checked eight bytes at a time); the printable ones next to
    // it read as they are.
    for (int at = 0; at < 18; ++at) {
        for (const char *odd : { "\x01", "\x1f", "\x7f", "\r", "\xc2\x85", "\xef\xb7\x90", "\xff" }) {
            QByteArray text(20, 'a');
            text.replace(at, 1, odd);
            for (const QByteArray &html :
                { "<p>" + text + "</p>", "<p title=\"" + text + "\">a</p>" })
                EXPECT_EQ(MHtmlFastReader::read(html, true), nullptr) << html.toStdString();
        }
        for (const char *plain : { " ", "~", "\t", "\xc3\xa9" }) {
            QByteArray text(20, 'a');
            text.replace(at, 1, plain);
            EXPECT_TRUE(ReadsAsHtml5("<p>" + text + "</p>", true)) << text.toStdString();
        }
    }
    EXPECT_EQ(MHtmlFastReader::read("<html><head></head><body></body></html>x", false), nullptr);
    EXPECT_EQ(MHtmlFastReader::read("<html><p>a</p>", false), nullptr);
    EXPECT_EQ(MHtmlFastReader::read("<meta><p>a</p>", false), nullptr);
    // A reference to white space before a document is dropped as white
    // space.
    for (const char *html : { "&#32;<p>a</p>", " &#9;x", "\n&amp;" }) {
        EXPECT_EQ(MHtmlFastReader::read(html, false), nullptr) << html;
        const auto read = silk::parseHtmlDocument(html);
        const auto html5 = silk::parseHtmlWithHtml5ParserForTesting(html, false);
        EXPECT_EQ(Difference(*read, *html5), "") << html;
    }
}

// HTML that only the nesting bound makes well nested (it writes out the end
// tags HTML leaves implicit) reads as the HTML5 parser reads the bounded
// HTML.
TEST(HtmlFastReader, ReadsWhatTheNestingBoundMadeWellNested)
{
    const char *const documents[] = {
        "<p><b id=0>x</p><p><b id=1>x</p>",
        "<ul><li>a<li>b</ul><p>c<p>d",
        "<div><p>a<div>b</div>",
    };
    for (const char *html : documents) {
        EXPECT_EQ(MHtmlFastReader::read(html, false), nullptr) << html;
        const QByteArray bounded
            = silk::limitHtmlNesting(html, silk::MHtmlNestingLimits()).html;
        EXPECT_TRUE(ReadsAsHtml5(bounded, false)) << bounded.toStdString();
        const auto read = silk::parseHtmlDocument(html);
        const auto html5 = silk::parseHtmlWithHtml5ParserForTesting(html, false);
        EXPECT_EQ(Difference(*read, *html5), "") << html;
    }
}

// A document read a piece at a time, as the save reads the export while it
// is written, is the document read whole; a piece that ends inside a tag or
// a text is declined.
TEST(HtmlPieceReader, ReadsPiecesCutAfterTagsAsTheWholeDocument)
{
    const QByteArray html = "<html><head><meta></head><body style=\" font-weight:400;\">"
                            "\n<p style=\" margin-top:0px;\">a &amp; b<span "
                            "style=\" font-weight:600;\">c</span></p>\n<table style=\"-qt-table-"
                            "type: frame;\">\n<tr>\n<td style=\"border: none;\">\n<pre>\nx</pre>"
                            "</td></tr></table>\n<ul><li>y</li></ul></body></html>";
    const auto whole = silk::parseHtmlDocument(html);
    const auto read = [](const QList<QByteArray> &pieces) {
        silk::MHtmlPieceReader reader;
        for (const QByteArray &piece : pieces) {
            if (!reader.read(piece.constData(), piece.size()))
                break;
        }
        return reader.take();
    };
    // Cut after each tag, and after every tag at once.
    QList<QByteArray> everyTag;
    for (int end = html.indexOf('>'); end >= 0; end = html.indexOf('>', end + 1)) {
        const auto pieces = read({ html.left(end + 1), html.mid(end + 1) });
        ASSERT_NE(pieces, nullptr) << end;
        EXPECT_EQ(Difference(*pieces, *whole), "") << end;
    }
    for (int from = 0, end = html.indexOf('>'); end >= 0; end = html.indexOf('>', end + 1)) {
        everyTag << html.mid(from, end + 1 - from);
        from = end + 1;
    }
    const auto pieces = read(everyTag);
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(Difference(*pieces, *whole), "");
    // Cut inside a text, and inside a tag.
    for (const char *cut : { "a &amp;", "<span st" }) {
        const int end = html.indexOf(cut) + static_cast<int>(qstrlen(cut));
        EXPECT_EQ(read({ html.left(end), html.mid(end) }), nullptr) << cut;
    }
    // What the fast reader declines whole, it declines in pieces.
    EXPECT_EQ(read({ "<html><head></head><body><p>a<p>b</p>", "</p></body></html>" }), nullptr);
}

// The tree the save reads keeps its texts in blocks of its own: thousands
// of texts, and one longer than any block, read as the document read whole;
// a copy of a text that is then changed leaves the tree's text as it was.
TEST(HtmlPieceReader, KeepsItsTextsAsTheWholeDocumentReadsThem)
{
    QByteArray html = "<html><head></head><body>";
    for (int i = 0; i < 5000; ++i)
        html += "\n<p>text " + QByteArray::number(i) + " &amp; more</p>";
    html += "\n<pre>" + QByteArray(200 * 1024, 'x') + "</pre></body></html>";
    const auto whole = silk::parseHtmlWithHtml5ParserForTesting(html, false);
    silk::MHtmlPieceReader reader;
    ASSERT_TRUE(reader.read(html.constData(), html.size()));
    const auto pieces = reader.take();
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(Difference(*pieces, *whole), "");
    const MHtmlNode *body = pieces->children()[0]->children()[1];
    const MHtmlNode *text = body->children()[1]->children()[0];
    ASSERT_EQ(text->text(), "text 0 & more");
    QByteArray copy = text->text();
    copy[0] = 'T';
    EXPECT_EQ(copy, "Text 0 & more");
    EXPECT_EQ(text->text(), "text 0 & more");
}

// Every page of the round-trip corpus and of the real-world corpus (when
// fetched): the parser's XHTML of the page, and the HTML the editor's
// document of it exports, are read as the HTML5 parser reads them, and
// nearly all are read fast at all.
TEST(HtmlFastReader, ReadsEveryCorpusPageAsTheHtml5ParserDoes)
{
    const QStringList pages = CorpusPages();
    ASSERT_FALSE(pages.isEmpty());
    int xhtmlRead = 0;
    int exportRead = 0;
    for (const QString &path : pages) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray markdown = file.readAll();
        const std::string xhtml = renderEditorPageXhtml(markdown.constData(),
            static_cast<size_t>(markdown.size()), silk::isCharacterReferenceText);
        xhtmlRead += ReadsAsHtml5(QByteArray::fromStdString(xhtml).trimmed(), true) ? 1 : 0;

        pennaro::roundtrip::RoundTripHost host;
        pennaro::roundtrip::loadMarkdown(QString::fromUtf8(markdown), &host);
        const QByteArray exported = pennaro::roundtrip::exportedHtml(host.document()).toUtf8();
        exportRead += ReadsAsHtml5(exported, false) ? 1 : 0;

        // As the save reads it: a piece at a time while it is written, each
        // ending with a tag; the same HTML and, where read, the same tree.
        silk::MHtmlPieceReader reader;
        QByteArray joined;
        const bool read = MTextHtmlExporter(host.document())
                              .writeUtf8Html("utf-8", 0, [&](const char *utf8, int size) {
                                  joined.append(utf8, size);
                                  EXPECT_EQ(utf8[size - 1], '>') << path.toStdString();
                                  return reader.read(utf8, size);
                              });
        EXPECT_EQ(joined, exported) << path.toStdString();
        const auto pieces = read ? reader.take() : silk::MHtmlTree();
        const auto whole = MHtmlFastReader::read(exported, false);
        EXPECT_EQ(pieces == nullptr, whole == nullptr) << path.toStdString();
        if (pieces && whole) {
            EXPECT_EQ(Difference(*pieces, *whole), "") << path.toStdString();
        }

        // As the save reads it first: the exporter's elements handed to
        // the tree without any HTML text, the same tree where read.
        silk::MHtmlElementReader elements;
        int htmlBytes = 0;
        const bool handed
            = MTextHtmlExporter(host.document()).writeElements("utf-8", &elements, &htmlBytes);
        const auto built = handed ? elements.take() : silk::MHtmlTree();
        EXPECT_EQ(built == nullptr, whole == nullptr) << path.toStdString();
        if (built && whole) {
            EXPECT_EQ(Difference(*built, *whole), "") << path.toStdString();
        }
    }
    // Pages with links inside links or rare references leave their XHTML to
    // the HTML5 parser, and so does the export of a code language written
    // with one.
    EXPECT_GT(xhtmlRead, pages.size() * 99 / 100);
    EXPECT_GT(exportRead, pages.size() * 99 / 100);
}
