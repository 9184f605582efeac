// The top of a page cut off while the render goes on: its slices, followed by
// the slices of the rest from where the head ends, give exactly the document
// the page gives rendered and inserted in one piece, wherever the head is cut.
#include "render/renderedpagehead.h"
#include "render/renderedpageslices.h"

#include "roundtrip.h"
#include "roundtriphost.h"

#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using pennaro::roundtrip::describeStructure;
using pennaro::roundtrip::renderMarkdown;
using pennaro::roundtrip::RoundTripHost;
using pennaro::roundtrip::saveMarkdown;
using silk::RenderedPageHead;
using silk::RenderedPageSlices;

namespace {

void AppendAtEnd(QTextDocument *document, const QTextDocumentFragment &fragment)
{
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertFragment(fragment);
}

// Every slice of `slices`, one place at a time, at the end of `document`.
void AppendSlices(QTextDocument *document, RenderedPageSlices *slices)
{
    while (!slices->atEnd())
        AppendAtEnd(document, slices->next(1));
}

// The page rendered in one pass and copied whole into an empty document.
std::unique_ptr<QTextDocument> InOnePiece(const QString &markdown)
{
    RoundTripHost host;
    renderMarkdown(markdown, &host);
    auto document = std::make_unique<QTextDocument>();
    AppendAtEnd(document.get(), QTextDocumentFragment(host.document()));
    return document;
}

// The page as the loader opens it with a head of at least `characters`:
// the head's slices, then the rest's. The head's end in `headEnd`, 0 when
// the page had no place for one.
std::unique_ptr<QTextDocument> HeadFirst(const QString &markdown, int characters, int *headEnd)
{
    RoundTripHost host;
    RenderedPageHead head(characters);
    renderMarkdown(markdown, &host, [&head](const QTextCursor &at) { head.offer(at); });
    auto document = std::make_unique<QTextDocument>();
    *headEnd = head.end();
    if (head.isCut()) {
        RenderedPageSlices top(head.takeDocument());
        AppendSlices(document.get(), &top);
    }
    RenderedPageSlices rest(host.takeDocument(), head.end());
    AppendSlices(document.get(), &rest);
    return document;
}

void ExpectSameDocument(const QTextDocument &expected, const QTextDocument &actual, const std::string &label)
{
    EXPECT_EQ(describeStructure(&actual), describeStructure(&expected)) << label;
    EXPECT_EQ(actual.toHtml().toStdString(), expected.toHtml().toStdString()) << label;
    EXPECT_EQ(saveMarkdown(&actual), saveMarkdown(&expected)) << label;
}

// Opens the page with heads cut at every `step` characters and checks each
// against the page in one piece; returns the distinct places heads ended at.
std::set<int> CheckEveryHead(const QString &markdown, int step, const std::string &name)
{
    const auto whole = InOnePiece(markdown);
    std::set<int> ends;
    for (int characters = 1; characters < whole->characterCount() + step; characters += step) {
        int end = 0;
        const auto opened = HeadFirst(markdown, characters, &end);
        ExpectSameDocument(*whole, *opened, name + ", head of " + std::to_string(characters));
        if (end > 0)
            ends.insert(end);
    }
    return ends;
}

QString Repeated(const QString &line, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += line.arg(i);
    return text;
}

} // namespace

TEST(RenderedPageHead, HeadThenRestMakeTheWholePageWhereverTheHeadIsCut)
{
    const QString paragraphs = Repeated(QStringLiteral("Paragraph %1 with *some* words.\n\n"), 12);
    struct Case
    {
        const char *name;
        QString markdown;
    };
    const Case cases[] = {
        // The top's links take their address from definitions at the bottom.
        { "references defined at the bottom",
            Repeated(QStringLiteral("See [the %1 entry][ref] and [this][other].\n\n"), 20)
                + QStringLiteral("[ref]: https://example.invalid/ref \"Title\"\n[other]: <https://example.invalid/o>\n") },
        { "a list across the cut",
            paragraphs + Repeated(QStringLiteral("- item %1\n  - nested %1\n\n    more of %1\n"), 30) + paragraphs },
        { "an ordered list right after a bullet list",
            paragraphs + QStringLiteral("- a\n- b\n\n1. one\n2. two\n\n* c\n") + paragraphs },
        { "a quote across the cut",
            paragraphs + Repeated(QStringLiteral("> quoted %1\n>\n"), 30) + QStringLiteral("\n") + paragraphs },
        { "a code fence across the cut",
            paragraphs + QStringLiteral("```cpp\n") + Repeated(QStringLiteral("int x%1 = 0;\n"), 40)
                + QStringLiteral("```\n") + paragraphs },
        { "frames back to back",
            Repeated(QStringLiteral("```\ncode %1\n```\n> quote %1\n\n| a | b |\n|---|---|\n| %1 | x |\n"), 15) },
        { "a table",
            paragraphs + QStringLiteral("| a | b |\n|:--|--:|\n") + Repeated(QStringLiteral("| %1 | **cell** |\n"), 40)
                + QStringLiteral("\n") + paragraphs },
        { "formulas",
            Repeated(QStringLiteral("Inline $x^%1$ and\n\n$$\n\\frac{%1}{2}\n$$\n\n"), 20) },
        { "front matter",
            QStringLiteral("---\ntitle: A page\norder: 5\n---\n\n# Heading\n\n") + paragraphs },
        { "headings, rules and pictures",
            Repeated(QStringLiteral("# Heading %1\n\n---\n\n![p](https://example.invalid/%1.png)\n\n"), 20) },
    };
    for (const Case &c : cases) {
        const std::set<int> ends = CheckEveryHead(c.markdown, 17, c.name);
        // The heads must have been cut at several places, or nothing was shown.
        EXPECT_GT(ends.size(), 3u) << c.name;
    }
}

TEST(RenderedPageHead, HeadThenRestMakeTheWholePageOnEveryCorpusPage)
{
    const QStringList pages
        = pennaro::roundtrip::markdownPagesIn(QStringLiteral(PENNARO_ROUNDTRIP_CORPUS_DIR));
    ASSERT_GT(pages.size(), 50);
    int withHeads = 0;
    for (const QString &path : pages) {
        const std::set<int> ends = CheckEveryHead(
            pennaro::roundtrip::readPage(path), 97, QFileInfo(path).fileName().toStdString());
        withHeads += !ends.empty();
    }
    EXPECT_GT(withHeads, pages.size() / 2);
}

TEST(RenderedPageHead, APageWithoutAPlaceToCutHasNoHead)
{
    struct Case
    {
        const char *name;
        QString markdown;
    };
    const Case cases[] = {
        { "one paragraph", QStringLiteral("only one paragraph\n") },
        { "one long list", Repeated(QStringLiteral("- item %1\n"), 200) },
        { "the page is shorter than the head", QStringLiteral("one\n\ntwo\n\nthree\n") },
    };
    for (const Case &c : cases) {
        int end = -1;
        const auto opened = HeadFirst(c.markdown, 100, &end);
        EXPECT_EQ(end, 0) << c.name;
        ExpectSameDocument(*InOnePiece(c.markdown), *opened, c.name);
    }
}
