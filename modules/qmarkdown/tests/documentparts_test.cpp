// The save converts a page's tree a part at a time as the exporter writes
// it, and frees each part: the markdown must be the one the whole tree
// gives, wherever the page is split.
#include "dom/mhtmldom.h"
#include "export/documentmarkdown.h"
#include "export/mtexthtmlexporter.h"
#include "h2m/htmltomarkdown.h"
#include "roundtrip.h"
#include "roundtriphost.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using pennaro::roundtrip::loadMarkdown;
using pennaro::roundtrip::RoundTripHost;

// The markdown of the document's whole tree.
QString WholeTreeMarkdown(const QTextDocument *document)
{
    silk::MHtmlElementReader reader;
    int htmlBytes = 0;
    EXPECT_TRUE(MTextHtmlExporter(document).writeElements("utf-8", &reader, &htmlBytes));
    const silk::MHtmlTree tree = reader.take();
    EXPECT_TRUE(tree);
    return tree ? documentTreeToMarkdown(tree, htmlBytes, document->characterCount()) : QString();
}

// The markdown of the document split wherever the conversion allows it;
// `parts` counts the parts.
QString SplitMarkdown(const QTextDocument *document, int *parts)
{
    silk::MHtmlElementReader reader;
    DocumentPartsToMarkdown markdown(document->characterCount());
    reader.handOnParts(
        DocumentPartsToMarkdown::splitsBetween,
        [&](silk::MHtmlTree part) {
            ++*parts;
            markdown.add(part);
        },
        1);
    int htmlBytes = 0;
    EXPECT_TRUE(MTextHtmlExporter(document).writeElements("utf-8", &reader, &htmlBytes));
    const silk::MHtmlTree last = reader.take();
    EXPECT_TRUE(last);
    ++*parts;
    return last ? markdown.finish(last) : QString();
}

QString ReadPage(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

TEST(DocumentParts, EveryCorpusPageSplitEverywhereSavesAsItsWholeTree)
{
    const QDir corpus(QStringLiteral(PENNARO_ROUNDTRIP_CORPUS_DIR));
    const QStringList pages = corpus.entryList({ QStringLiteral("*.md") }, QDir::Files);
    ASSERT_GT(pages.size(), 50);
    int parts = 0;
    for (const QString &name : pages) {
        RoundTripHost host;
        loadMarkdown(ReadPage(corpus.filePath(name)), &host);
        const QString whole = WholeTreeMarkdown(host.document());
        EXPECT_EQ(SplitMarkdown(host.document(), &parts).toStdString(), whole.toStdString())
            << name.toStdString();
        EXPECT_EQ(documentToMarkdown(host.document()).toStdString(), whole.toStdString())
            << name.toStdString();
    }
    // More splits than pages: the pages' paragraphs and headings at the
    // margin split them.
    EXPECT_GT(parts - pages.size(), pages.size());
}

const silk::MHtmlNode *LastElement(const silk::MHtmlNode &parent)
{
    const silk::MHtmlNodeList children = parent.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->isElement())
            return *it;
    }
    return nullptr;
}

TEST(DocumentParts, PartsAfterTheFirstHaveTheBodyAndNoHead)
{
    RoundTripHost host;
    loadMarkdown(QStringLiteral("one\n\ntwo\n\nthree\n"), &host);
    silk::MHtmlElementReader reader;
    std::vector<silk::MHtmlTree> parts;
    reader.handOnParts([](const silk::MHtmlNode &, const QByteArray &) { return true; },
        [&](silk::MHtmlTree part) { parts.push_back(std::move(part)); }, 1);
    int htmlBytes = 0;
    ASSERT_TRUE(MTextHtmlExporter(host.document()).writeElements("utf-8", &reader, &htmlBytes));
    parts.push_back(reader.take());
    ASSERT_EQ(parts.size(), 3u);
    QByteArray texts;
    for (size_t i = 0; i < parts.size(); ++i) {
        ASSERT_EQ(parts[i]->children().size(), 1u);
        const silk::MHtmlNode *html = parts[i]->children().front();
        EXPECT_EQ(html->tag(), "html");
        std::vector<QByteArray> tags;
        for (const silk::MHtmlNode *child : html->children()) {
            if (child->isElement())
                tags.push_back(child->tag());
        }
        const std::vector<QByteArray> expected = i == 0
            ? std::vector<QByteArray> { "head", "body" }
            : std::vector<QByteArray> { "body" };
        EXPECT_EQ(tags, expected) << i;
        const silk::MHtmlNode *body = LastElement(*html);
        ASSERT_TRUE(body);
        const silk::MHtmlAttributeList attributes = body->attributes();
        const silk::MHtmlAttributeList first = LastElement(*parts.front()->children().front())->attributes();
        EXPECT_FALSE(attributes.empty());
        EXPECT_TRUE(std::equal(attributes.begin(), attributes.end(), first.begin(), first.end()));
        texts += body->innerText().trimmed() + "|";
    }
    EXPECT_EQ(texts, "one|two|three|");
}

} // namespace
