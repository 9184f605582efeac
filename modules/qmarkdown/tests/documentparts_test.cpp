// The save converts a page's tree a part at a time as the exporter writes
// it, and frees each part: the markdown must be the one the whole tree
// gives, wherever the page is split.
#include "dom/mhtmldom.h"
#include "export/documentmarkdown.h"
#include "export/documentmarkdowncache.h"
#include "export/mtexthtmlexporter.h"
#include "h2m/htmltomarkdown.h"
#include "roundtrip.h"
#include "roundtriphost.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using pennaro::roundtrip::loadMarkdown;
using pennaro::roundtrip::markdownPagesIn;
using pennaro::roundtrip::readPage;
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

TEST(DocumentParts, EveryCorpusPageSplitEverywhereSavesAsItsWholeTree)
{
    const QStringList pages = markdownPagesIn(QStringLiteral(PENNARO_ROUNDTRIP_CORPUS_DIR));
    ASSERT_GT(pages.size(), 50);
    int parts = 0;
    for (const QString &name : pages) {
        RoundTripHost host;
        loadMarkdown(readPage(name), &host);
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

// The markdown kept in parts is the whole conversion's after every edit,
// wherever it falls: a letter typed, a paragraph split and joined again, a
// letter deleted, and all of it undone.
TEST(DocumentParts, KeptPartsGiveTheWholeMarkdownAfterEditsAnywhere)
{
    const QStringList pages = markdownPagesIn(QStringLiteral(PENNARO_ROUNDTRIP_CORPUS_DIR));
    ASSERT_GT(pages.size(), 50);
    int keptInParts = 0;
    for (const QString &name : pages) {
        SCOPED_TRACE(name.toStdString());
        RoundTripHost host;
        loadMarkdown(readPage(name), &host);
        QTextDocument *document = host.document();
        DocumentMarkdownCache *cache = DocumentMarkdownCache::of(document);
        ASSERT_EQ(cache->markdown().toStdString(), documentToMarkdown(document).toStdString());
        keptInParts += cache->partCount() > 1 ? 1 : 0;
        const int places = 9;
        for (int place = 1; place <= places; ++place) {
            QTextCursor cursor(document);
            cursor.setPosition(document->characterCount() * place / (places + 1));
            const std::function<void()> edits[] = {
                [&] { cursor.insertText(QStringLiteral("x")); },
                [&] { cursor.insertBlock(); },
                [&] { cursor.deletePreviousChar(); },
                [&] { cursor.deleteChar(); },
                [&] { cursor.insertText(QStringLiteral("# ")); },
            };
            for (const auto &edit : edits) {
                edit();
                ASSERT_EQ(cache->markdown().toStdString(), documentToMarkdown(document).toStdString())
                    << "at " << cursor.position();
            }
        }
        while (document->isUndoAvailable()) {
            document->undo();
            ASSERT_EQ(cache->markdown().toStdString(), documentToMarkdown(document).toStdString());
        }
    }
    // Pages with paragraphs between their blocks are kept in several parts
    // (pages of code or lists alone are one).
    EXPECT_GT(keptInParts, pages.size() / 3);
}

} // namespace
