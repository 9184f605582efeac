// A rendered page handed to the editor in slices: put back together at the
// end of an empty document, the slices give exactly the document the whole
// page gives in one piece, and no slice cuts a frame or a list.
#include "render/renderedpageslices.h"

#include "roundtrip.h"
#include "roundtriphost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using pennaro::roundtrip::describeStructure;
using pennaro::roundtrip::loadMarkdown;
using pennaro::roundtrip::RoundTripHost;
using pennaro::roundtrip::saveMarkdown;
using silk::RenderedPageSlices;

namespace {

// The page rendered as the loader's worker renders it, once per page: a
// render names its formula pictures afresh.
class Rendered
{
public:
    explicit Rendered(const QString &markdown) { loadMarkdown(markdown, &host_); }

    // The page copied whole into an empty document, as one fragment.
    std::unique_ptr<QTextDocument> inOnePiece() const
    {
        auto document = std::make_unique<QTextDocument>();
        appendAtEnd(document.get(), QTextDocumentFragment(host_.document()));
        return document;
    }

    // The page put together from slices of about `characters` each; their
    // number in `count`.
    std::unique_ptr<QTextDocument> inSlices(int characters, int *count) const
    {
        auto document = std::make_unique<QTextDocument>();
        RenderedPageSlices slices(std::unique_ptr<QTextDocument>(host_.document()->clone()));
        while (!slices.atEnd())
            appendAtEnd(document.get(), slices.next(characters));
        *count = slices.count();
        return document;
    }

private:
    static void appendAtEnd(QTextDocument *document, const QTextDocumentFragment &fragment)
    {
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        end.insertFragment(fragment);
    }

    RoundTripHost host_;
};


void ExpectSameDocument(const QTextDocument &expected, const QTextDocument &actual, const std::string &label)
{
    EXPECT_EQ(describeStructure(&actual), describeStructure(&expected)) << label;
    EXPECT_EQ(actual.toHtml().toStdString(), expected.toHtml().toStdString()) << label;
    EXPECT_EQ(saveMarkdown(&actual), saveMarkdown(&expected)) << label;
}

QStringList CorpusPages()
{
    return pennaro::roundtrip::markdownPagesIn(QStringLiteral(PENNARO_ROUNDTRIP_CORPUS_DIR));
}

// Every kind of block and frame side by side, lists of each kind, nested
// and next to each other, and a list inside a quote.
const char *const kMixedPage = R"(# Heading

First paragraph with *emphasis*, `code` and a [link](https://example.invalid/).

- one
- two
  - nested
  - nested again
- three

1. first
2. second

* other bullet list
* right after

Between lists.

```cpp
int main() { return 0; }
```

> a quote
>
> - with a list

| a | b |
|---|---|
| 1 | 2 |
| 3 | 4 |

$$
x^2
$$

- [ ] a task
- [x] done

Last paragraph.
)";

} // namespace

TEST(RenderedPageSlices, TheSlicesMakeTheWholePageOnEveryCorpusPage)
{
    const QStringList pages = CorpusPages();
    ASSERT_GT(pages.size(), 50);
    int sliced = 0;
    for (const QString &path : pages) {
        const Rendered page(pennaro::roundtrip::readPage(path));
        const auto whole = page.inOnePiece();
        // 1: a slice at every place one may begin.
        for (int characters : { 1, 300, INT_MAX }) {
            int count = 0;
            const auto pieces = page.inSlices(characters, &count);
            ExpectSameDocument(*whole, *pieces,
                QStringLiteral("%1 in slices of %2").arg(QFileInfo(path).fileName()).arg(characters).toStdString());
            if (characters == 1 && count > 1)
                ++sliced;
        }
    }
    // The corpus must have exercised the slicing, not only one-slice pages.
    EXPECT_GT(sliced, pages.size() / 2);
}

TEST(RenderedPageSlices, AMixedPageRepeatedComesBackWholeAtEverySliceSize)
{
    const Rendered page(QString::fromUtf8(kMixedPage).repeated(20));
    const auto whole = page.inOnePiece();
    for (int characters : { 1, 50, 1000, 6000, INT_MAX }) {
        int count = 0;
        const auto pieces = page.inSlices(characters, &count);
        ExpectSameDocument(*whole, *pieces, "slices of " + std::to_string(characters));
        if (characters <= 50) {
            EXPECT_GT(count, 20) << characters;
        }
    }
}

TEST(RenderedPageSlices, FramesAndListsAreNeverCut)
{
    struct Case
    {
        const char *name;
        QString markdown;
        int slices; // in slices of one character; -1: not counted
    };
    QString rows;
    for (int i = 0; i < 300; ++i)
        rows += QStringLiteral("| %1 | cell |\n").arg(i);
    QString items;
    for (int i = 0; i < 300; ++i)
        items += QStringLiteral("- item %1\n  - nested %1\n").arg(i);
    QString code;
    for (int i = 0; i < 300; ++i)
        code += QStringLiteral("line %1\n").arg(i);
    const Case cases[] = {
        { "one table", QStringLiteral("| a | b |\n|---|---|\n") + rows, 1 },
        { "one nested list", items, 1 },
        { "one code block", QStringLiteral("```\n") + code + QStringLiteral("```\n"), 1 },
        // A list goes with the block before it.
        { "paragraph, list, paragraph",
            QStringLiteral("before\n\n") + items + QStringLiteral("\nafter\n"), 2 },
        { "table between paragraphs",
            QStringLiteral("before\n\n| a | b |\n|---|---|\n") + rows + QStringLiteral("\nafter\n"), -1 },
        { "two lists of other bullets", QStringLiteral("- a\n- b\n\n* c\n* d\n"), 1 },
        { "three paragraphs", QStringLiteral("one\n\ntwo\n\nthree\n"), 3 },
    };
    for (const Case &c : cases) {
        const Rendered page(c.markdown);
        int count = 0;
        ExpectSameDocument(*page.inOnePiece(), *page.inSlices(1, &count), c.name);
        if (c.slices >= 0) {
            EXPECT_EQ(count, c.slices) << c.name;
        }
    }
}

TEST(RenderedPageSlices, AnEmptyPageIsOneEmptySlice)
{
    RenderedPageSlices slices(std::make_unique<QTextDocument>());
    ASSERT_FALSE(slices.atEnd());
    EXPECT_TRUE(slices.next(100).isEmpty());
    EXPECT_TRUE(slices.atEnd());
    EXPECT_TRUE(slices.next(100).isEmpty());
    EXPECT_EQ(slices.count(), 1);
}
