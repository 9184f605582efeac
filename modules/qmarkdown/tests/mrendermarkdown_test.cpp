// From a page's markdown to the editor document: the parser, the node tree
// and the standard render nodes together.
#include "browsermainloop.h"
#include "documentdump.h"
#include "fakecachedelegate.h"
#include "fakeeditorhost.h"
#include "mmathrenderer.h"
#include "mtextformatproperty.h"
#include "notethread.h"
#include "render/mrenderermathlocalnode.h"
#include "render/mrenderertree.h"
#include "renderhelpers.h"
#include "theme/mtheme_p.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using pennaro::test::dumpDocument;
using pennaro::test::FakeEditorHost;

namespace {

void InsertPage(FakeEditorHost *host, QTextCursor *cursor, const char *markdown)
{
    MThemePrivate::setScale(1);
    MRendererTreeOptions options;
    options.deletePrevious = true;
    insertMarkdown(host->currentTextId(), host, cursor, QString::fromUtf8(markdown), options)
        ->destroy();
}

struct PageCase
{
    const char *name;
    const char *markdown;
    const char *dump;
};

class MarkdownStructure : public testing::TestWithParam<PageCase>
{
};

TEST_P(MarkdownStructure, Dump)
{
    FakeEditorHost host;
    QTextCursor cursor(host.document());
    InsertPage(&host, &cursor, GetParam().markdown);
    EXPECT_EQ(dumpDocument(host.document()).toStdString(), GetParam().dump);
}

const PageCase kStructureCases[] = {
    { "HeadingsAndParagraphs", "# Title\n\npara one\n\n###### six\npara two",
        "\"Title\" heading=1\n\"para one\"\n\"six\" heading=6\n\"para two\"" },
    { "NestedListThenOuterItem", "1. a\n   - x\n2. b",
        "\"a\" list=1 style=-4 indent=1\n\"x\" list=2 style=-1 indent=2\n\"b\" list=1 style=-4 "
        "indent=1" },
    { "Quote", "> a\n>\n> b\n\nc", "\"\"\nframe quote\n  \"a\"\n  \"b\"\n\"\"\n\"c\"" },
    { "CodeKeepsIndentationAndEmptyLines", "```Python\n\n    x = 1\n\n```\nafter",
        "\"\"\nframe blockcode python\n  \"\"\n  \"    x = 1\"\n  \"\"\n\"\"\n\"after\"" },
    { "CodeWithoutLanguage", "```\nx\n```", "\"\"\nframe blockcode c++\n  \"x\"\n\"\"" },
    { "Rule", "a\n\n---\n\nb", "\"a\"\nframe height=1\n  \"\"\n\"\"\n\"b\"" },
    { "Table", "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\nafter",
        "\"\"\ntable 3x2\n  cell 0,0\n    \"a\"\n  cell 0,1\n    \"b\"\n  cell 1,0\n    \"1\"\n"
        "  cell 1,1\n    \"2\"\n  cell 2,0\n    \"3\"\n  cell 2,1\n    \"4\"\n\"\"\n\"after\"" },
    { "LineBreaks", "a  \nb\nc", "\"a\\nb\\nc\"" },
};

INSTANTIATE_TEST_SUITE_P(Pages, MarkdownStructure, testing::ValuesIn(kStructureCases),
    [](const testing::TestParamInfo<PageCase> &info) { return std::string(info.param.name); });

class MarkdownSpans : public testing::TestWithParam<PageCase>
{
};

TEST_P(MarkdownSpans, Fragments)
{
    FakeEditorHost host;
    QTextCursor cursor(host.document());
    InsertPage(&host, &cursor, GetParam().markdown);
    EXPECT_EQ(
        pennaro::test::dumpFragments(host.document()).join(" | ").toStdString(), GetParam().dump);
}

const PageCase kSpanCases[] = {
    { "Emphasis", "a *b* **c** ***d***", "a  | b: italic |   | c: bold |   | d: italic bold" },
    { "StrikeThrough", "~~s~~ t", "s: strike |  t" },
    // Raw HTML is shown as typed: the save path could not write an
    // underline back.
    { "InlineHtmlIsMarkedText", "<u>u</u> v", "<u>: raw | u | </u>: raw |  v" },
    { "Link", "[t *e*](http://h/) x",
        "t : underline fg=#1e6bb8 anchor=http://h/ | e: italic underline fg=#1e6bb8 "
        "anchor=http://h/ |  x" },
    // A link holds no link: the inner one stands, the outer brackets and
    // address are text around it.
    { "LinkInsideLinkText", "[a [b](u1) c](u2)",
        "[a  | b: underline fg=#1e6bb8 anchor=u1 |  c](u2)" },
    { "InlineCode", "a `c` d", "a  | c: fg=#1e6bb9 bg=#fafafa |  d" },
    { "Escape", "\\*a\\*", "*: bg=#fafbfc | a | *: bg=#fafbfc" },
    { "Quotation", "say \"hi\" now", "say \"hi\" now" },
};

INSTANTIATE_TEST_SUITE_P(Pages, MarkdownSpans, testing::ValuesIn(kSpanCases),
    [](const testing::TestParamInfo<PageCase> &info) { return std::string(info.param.name); });

// A link keeps its title, for the save path, on its text and on a formula
// inside it (whose placeholder and picture stay in the link).
TEST(MarkdownLink, TitleAndFormulasStayWithTheLink)
{
    FakeEditorHost host;
    QTextCursor cursor(host.document());
    InsertPage(&host, &cursor, "[$x$ y](http://h/ \"T\") [u](http://i/)");
    ASSERT_EQ(host.document()->toPlainText(), QString("\ufffc y u"));
    const auto formatOf = [&host](int character) {
        QTextCursor at(host.document());
        at.setPosition(character + 1);
        return at.charFormat();
    };
    const QTextCharFormat placeholder = formatOf(0);
    EXPECT_TRUE(placeholder.property(silk::MathImageProperty).toBool());
    for (const QTextCharFormat &format : { placeholder, formatOf(2) }) {
        EXPECT_EQ(format.anchorHref(), "http://h/");
        EXPECT_EQ(format.stringProperty(silk::LinkTitleProperty), "T");
    }
    EXPECT_EQ(formatOf(4).anchorHref(), "http://i/");
    EXPECT_FALSE(formatOf(4).hasProperty(silk::LinkTitleProperty));
    const QTextCharFormat base = formulaBaseFormat(placeholder);
    EXPECT_TRUE(base.isAnchor());
    EXPECT_FALSE(base.hasProperty(silk::MathImageProperty));
}

TEST(MarkdownPicture, CachedPictureTakesItsPlaceInTheParagraph)
{
    QImage picture(12, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    pennaro::test::FakeCacheDelegate cache;
    const QString url = "http://127.0.0.1:9/p.png";
    cache.images.insert(url, png.data());
    FakeEditorHost host(1, &cache);
    QTextCursor cursor(host.document());
    InsertPage(&host, &cursor, "a ![pic](http://127.0.0.1:9/p.png) b");
    EXPECT_EQ(host.document()->toPlainText(), QString("a \ufffc b"));
    QTextCursor at(host.document());
    at.setPosition(3);
    const QTextImageFormat image = at.charFormat().toImageFormat();
    EXPECT_EQ(image.name(), url);
    EXPECT_EQ(image.toolTip(), "pic");
    EXPECT_EQ(image.width(), 12);
    EXPECT_EQ(host.loadingObjects(), 0);
}

// Paste and the insert commands put markdown where the cursor stands: the
// text before the cursor stays, the block is split around what was inserted
// and the cursor continues right after it, not at the end of the page.
struct InsertCase
{
    const char *name;
    const char *markdown;
    const char *dump;
    const char *cursorBlock;
    int cursorOffset;
};

class MarkdownInsertInPage : public testing::TestWithParam<InsertCase>
{
};

TEST_P(MarkdownInsertInPage, SplitsTheBlockAndContinuesAfterTheInsertion)
{
    FakeEditorHost host;
    QTextCursor cursor(host.document());
    cursor.insertText("hello world");
    cursor.insertBlock();
    cursor.insertText("last line");
    cursor.setPosition(5);
    InsertPage(&host, &cursor, GetParam().markdown);
    EXPECT_EQ(dumpDocument(host.document()).toStdString(), GetParam().dump);
    EXPECT_EQ(cursor.block().text().toStdString(), GetParam().cursorBlock);
    EXPECT_EQ(cursor.positionInBlock(), GetParam().cursorOffset);
}

const InsertCase kInsertCases[] = {
    { "Paragraphs", "one\n\ntwo", "\"helloone\"\n\"two world\"\n\"last line\"", "two world", 3 },
    { "CodeBlockBetweenParagraphs", "one\n\n```js\nx\n```\n\ntwo",
        "\"helloone\"\nframe blockcode js\n  \"x\"\n\"\"\n\"two world\"\n\"last line\"",
        "two world", 3 },
    { "CodeBlockAlone", "```\nx\n```",
        "\"hello\"\nframe blockcode c++\n  \"x\"\n\" world\"\n\"last line\"", " world", 0 },
    // The rest of the line joins the last inserted block, as it does for text.
    { "List", "- a\n- b",
        "\"helloa\" list=1 style=-1 indent=1\n\"b world\" list=1 style=-1 indent=1\n\"last line\"",
        "b world", 1 },
};

INSTANTIATE_TEST_SUITE_P(Pages, MarkdownInsertInPage, testing::ValuesIn(kInsertCases),
    [](const testing::TestParamInfo<InsertCase> &info) { return std::string(info.param.name); });

// Formulas: a placeholder carrying the formula during the render, a picture
// once the formula worker has typeset it.
class MarkdownFormula : public testing::Test
{
protected:
    void SetUp() override { BrowserMainLoop::GetInstance()->CreateThreads(); }
    void TearDown() override { BrowserMainLoop::GetInstance()->ShutdownThreads(); }

    struct Formula
    {
        bool picture = false;
        bool math = false;
        QString kind;
        QString source;
        QString name;
    };

    // Every U+FFFC of the page with the format it carries.
    static std::vector<Formula> formulas(QTextDocument *document)
    {
        std::vector<Formula> found;
        const QString text = document->toPlainText();
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) != QChar::ObjectReplacementCharacter)
                continue;
            QTextCursor at(document);
            at.setPosition(i + 1);
            const QTextCharFormat format = at.charFormat();
            found.push_back(
                { format.isImageFormat(), format.property(silk::MathImageProperty).toBool(),
                    format.property(silk::MathTypeProperty).toString(), format.toolTip(),
                    format.toImageFormat().name() });
        }
        return found;
    }

    // The formula worker answers in posting order, and the pictures that
    // came back are written by a task the first of them queued on the UI
    // thread: once a formula posted now has come back and a UI task queued
    // after that has run, every earlier one has been handled.
    static void drainFormulaWorker()
    {
        bool back = false;
        silk::MMathRenderer::queueTask(
            "x", 16, 1, "span", [&back](const QImage &) { back = true; });
        ASSERT_TRUE(pennaro::test::WaitUntil([&] { return back; }));
        bool written = false;
        ASSERT_TRUE(silk::NoteThread::PostTask(
            silk::NoteThread::UI, FROM_HERE, [&written] { written = true; }));
        ASSERT_TRUE(pennaro::test::WaitUntil([&] { return written; }));
    }

    FakeEditorHost host_;
};

TEST_F(MarkdownFormula, InlineAndBlockFormulasBecomePicturesCarryingTheirSource)
{
    QTextCursor cursor(host_.document());
    InsertPage(&host_, &cursor, "a $a^2$ b\n\n$$\\frac{1}{2}$$");
    drainFormulaWorker();
    EXPECT_EQ(host_.loadingObjects(), 0);
    EXPECT_EQ(host_.refreshes(), 2);
    const auto found = formulas(host_.document());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(host_.document()->toPlainText(), QString("a \ufffc b\n\ufffc"));
    const std::pair<const char *, const char *> expected[]
        = { { "span", "a^2" }, { "block", "\\frac{1}{2}" } };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(found[i].picture);
        EXPECT_TRUE(found[i].math);
        EXPECT_EQ(found[i].kind, expected[i].first);
        EXPECT_EQ(found[i].source, expected[i].second);
        EXPECT_TRUE(found[i].name.startsWith("file://img_mathjax_"));
    }
    EXPECT_NE(found[0].name, found[1].name);
}

// The pictures that come back together are written in one edit: each on its
// own would make the laid-out page re-place every block below it.
TEST_F(MarkdownFormula, PicturesComingBackTogetherAreWrittenInOneEdit)
{
    // The worker is held while the page goes in, then answers all three
    // before the UI thread runs any answer.
    std::atomic<bool> released { false };
    std::atomic<bool> typeset { false };
    const auto wait = [](const std::atomic<bool> &flag) {
        while (!flag)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_TRUE(silk::NoteThread::PostTask(
        silk::NoteThread::CACHE, FROM_HERE, [&released, wait] { wait(released); }));
    QTextCursor cursor(host_.document());
    InsertPage(&host_, &cursor, "$a$ and $b$\n\n$c$");
    // A laid-out page: the document reports its edits to its layout.
    host_.document()->setTextWidth(400);
    host_.document()->documentLayout();
    int edits = 0;
    QObject::connect(host_.document(), &QTextDocument::contentsChange, host_.document(),
        [&edits](int, int, int) { ++edits; });
    released = true;
    ASSERT_TRUE(silk::NoteThread::PostTask(
        silk::NoteThread::CACHE, FROM_HERE, [&typeset] { typeset = true; }));
    wait(typeset);
    drainFormulaWorker();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(host_.loadingObjects(), 0);
    EXPECT_EQ(host_.refreshes(), 3);
    const auto found = formulas(host_.document());
    ASSERT_EQ(found.size(), 3u);
    for (const auto &formula : found)
        EXPECT_TRUE(formula.picture);
}

// A formula that does not typeset stays visible: the error picture shows
// its source, which the picture keeps for the save.
TEST_F(MarkdownFormula, BadFormulaBecomesTheErrorPictureWithItsSource)
{
    QTextCursor cursor(host_.document());
    InsertPage(&host_, &cursor, "x $\\frac{1}{$ y");
    drainFormulaWorker();
    EXPECT_EQ(host_.loadingObjects(), 0);
    EXPECT_EQ(host_.refreshes(), 1);
    const auto found = formulas(host_.document());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].picture);
    EXPECT_TRUE(found[0].math);
    EXPECT_EQ(found[0].kind, "span");
    EXPECT_EQ(found[0].source, "\\frac{1}{");
}

TEST_F(MarkdownFormula, AnotherPageLoadedMeanwhileGetsNothingWritten)
{
    QTextCursor cursor(host_.document());
    InsertPage(&host_, &cursor, "$a^2$");
    host_.setTextId(2);
    drainFormulaWorker();
    const auto found = formulas(host_.document());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].picture);
    EXPECT_EQ(host_.refreshes(), 0);
    // The counter belongs to the dropped load, which the next load resets.
    EXPECT_EQ(host_.loadingObjects(), 1);
}

} // namespace
