// The HTML reader shared by the load and the save path.
#include "dom/mhtmldom.h"

#include <gtest/gtest.h>

#include <vector>

using silk::MHtmlNode;
using silk::parseHtmlDocument;
using silk::parseHtmlFragment;

TEST(HtmlDom, TellsSelfClosedBreakFromPlainBreak)
{
    // The input splits into seven children: the texts a, b, c and d at the even indexes and a br
    // at indexes 1, 3 and 5. A slash before the closing bracket marks the break as self-closed,
    // with or without a space before the slash, and the tag reads "br" either way.
    const auto root = parseHtmlFragment("a<br/>b<br>c<br />d");
    ASSERT_EQ(root->children().size(), 7u);
    EXPECT_TRUE(root->children()[1]->selfClosed());
    EXPECT_FALSE(root->children()[3]->selfClosed());
    EXPECT_TRUE(root->children()[5]->selfClosed());
    EXPECT_EQ(root->children()[3]->tag(), "br");
}

TEST(HtmlDom, WhiteSpaceOnlyNodesAreTextAndCommentsAreKept)
{
    // The root holds four children: a paragraph, the white-space text, the comment and a second
    // paragraph. The second paragraph's single space survives as its only child instead of being
    // dropped.
    const auto root = parseHtmlFragment("<p>a</p>\n  <!--note--><p> </p>");
    ASSERT_EQ(root->children().size(), 4u);
    const MHtmlNode &space = *root->children()[1];
    EXPECT_EQ(space.kind(), MHtmlNode::Text);
    EXPECT_EQ(space.text(), "\n  ");
    const MHtmlNode &comment = *root->children()[2];
    EXPECT_EQ(comment.kind(), MHtmlNode::Comment);
    EXPECT_EQ(comment.tag(), "#comment");
    EXPECT_EQ(comment.text(), "note");
    ASSERT_EQ(root->children()[3]->children().size(), 1u);
    EXPECT_EQ(root->children()[3]->children()[0]->text(), " ");
}

TEST(HtmlDom, AttributesAndNames)
{
    // Tag and attribute names arrive in mixed case, a custom name contains a hyphen, and "image"
    // is written in place of "img".
    const auto root = parseHtmlFragment(
        "<SPAN Style=\"color:#1e6bb9\" hidden>x</SPAN><my-tag>y</my-tag><image src=\"i\">");
    ASSERT_EQ(root->children().size(), 3u);
    const MHtmlNode &span = *root->children()[0];
    EXPECT_EQ(span.tag(), "span");
    EXPECT_EQ(span.attribute("style"), "color:#1e6bb9");
    EXPECT_TRUE(span.hasAttribute("hidden"));
    // An attribute written without a value is present but empty, so hasAttribute() and an empty
    // attribute() together tell it from an absent one.
    EXPECT_TRUE(span.attribute("hidden").isEmpty());
    EXPECT_FALSE(span.hasAttribute("class"));
    EXPECT_EQ(root->children()[1]->tag(), "my-tag");
    EXPECT_EQ(root->children()[2]->tag(), "img");
    EXPECT_EQ(root->children()[2]->attribute("src"), "i");
    // A text child points back at the element that holds it.
    EXPECT_EQ(span.children()[0]->parent(), &span);
}

// Every node knows its parent and its neighbours, in the trees of both
// readers, and across the blocks a tree keeps its lists in.
TEST(HtmlDom, NodesKnowTheirParentAndNeighbours)
{
    // Each paragraph has three children, the em, the space text and the link, which is why index 2
    // below is the link.
    QByteArray html;
    for (int i = 0; i < 700; ++i)
        html += "<p><em>" + QByteArray::number(i) + "</em> <a href=\"u\" title=\"t\">l</a></p>";
    // The same checks run on the tree of parseHtmlFragment() and on the HTML5 parser's tree, read
    // as a fragment.
    for (const bool html5 : { false, true }) {
        const auto root
            = html5 ? silk::parseHtmlWithHtml5ParserForTesting(html, true) : parseHtmlFragment(html);
        ASSERT_EQ(root->children().size(), 700u);
        EXPECT_EQ(root->children()[699]->children()[0]->innerText(), "699");
        EXPECT_EQ(root->children()[699]->children()[2]->attribute("title"), "t");
        // The loop walks depth-first with an explicit stack, starting at the root. It checks each
        // child against its parent and its list neighbours, with a null previous sibling for the
        // first child and a null next sibling for the last.
        std::vector<const MHtmlNode *> pending { root.get() };
        while (!pending.empty()) {
            const MHtmlNode *node = pending.back();
            pending.pop_back();
            const silk::MHtmlNodeList children = node->children();
            for (size_t i = 0; i < children.size(); ++i) {
                ASSERT_EQ(children[i]->parent(), node);
                EXPECT_EQ(children[i]->previousSibling(), i > 0 ? children[i - 1] : nullptr);
                EXPECT_EQ(children[i]->nextSibling(),
                    i + 1 < children.size() ? children[i + 1] : nullptr);
                pending.push_back(children[i]);
            }
        }
    }
}

TEST(HtmlDom, InnerTextDecodesReferencesInOrder)
{
    // Text is gathered in document order: "a " and the decoded "< ", then "b&" from inside the b,
    // and finally "c". The comment adds nothing.
    const auto root = parseHtmlFragment("<div>a &lt; <b>b&amp;</b><!--x-->c</div>");
    EXPECT_EQ(root->children()[0]->innerText(), "a < b&c");
}

// A text opening with U+FEFF is a page's text, not the start of a file.
TEST(HtmlDom, TextsKeepAnOpeningByteOrderMark)
{
    // Three byte order marks, all kept, including the two that open the text.
    EXPECT_EQ(silk::utf8Text(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a\xEF\xBB\xBF")),
        QStringLiteral("\uFEFF\uFEFFa\uFEFF"));
    EXPECT_EQ(silk::utf8Text(QByteArray("\xEF\xBB\xBF")), QStringLiteral("\uFEFF"));
    // The explicit length of 5 covers only the mark (3 bytes) and é (2 bytes), so the trailing
    // mark is not read.
    EXPECT_EQ(silk::utf8Text("\xEF\xBB\xBF\xC3\xA9\xEF\xBB\xBF", 5), QStringLiteral("\uFEFF\u00E9"));
    EXPECT_TRUE(silk::utf8Text(QByteArray()).isEmpty());
}

TEST(HtmlDom, TellsWholeCharacterReferences)
{
    // Named, decimal and hex references are accepted, each ending in a semicolon; &#59; is the
    // code of the semicolon itself.
    for (const char *known : { "&amp;", "&copy;", "&notin;", "&#233;", "&#x263A;", "&#59;" })
        EXPECT_TRUE(silk::isCharacterReference(known)) << known;
    // A name that is unknown, has extra letters after a known one, or is empty is rejected, as are
    // bad hex digits and text without an ampersand.
    for (const char *unknown : { "&notanentity;", "&copyx;", "&foo;", "&;", "&#xZZ;", "plain" })
        EXPECT_FALSE(silk::isCharacterReference(unknown)) << unknown;
}

// A control character reads as U+FFFD whether it is written raw or as a
// reference, in texts and in attribute values; white space and the
// references HTML maps to other characters are kept.
TEST(HtmlDom, ControlCharactersReadAsReplacementCharacter)
{
    // U+FFFD encoded as UTF-8.
    const QByteArray replacement("\xEF\xBF\xBD");
    const struct
    {
        const char *html;
        QByteArray text;
    } cases[] = {
        { "a&#22;b", "a" + replacement + "b" },
        { "a\x16" "b", "a" + replacement + "b" },
        { "&#1;&#x7F;&#11;", replacement + replacement + replacement },
        { "&#x81;x&#x9d;", replacement + "x" + replacement },
        { "a&#9;b&#10;c&#12;d&#13;e", "a\tb\nc\fd\re" },
        { "&#128;&#xe9;", "\xE2\x82\xAC\xC3\xA9" },
    };
    // &#x81; and &#x9d; have no mapped character, so they become U+FFFD, while &#128; maps to the
    // euro sign.
    for (const auto &c : cases)
        EXPECT_EQ(parseHtmlFragment(c.html)->innerText(), c.text) << c.html;
    // Attribute values get the same replacement as texts.
    const auto link = parseHtmlFragment("<a title=\"t&#22;\">x</a>");
    EXPECT_EQ(link->children()[0]->attribute("title"), "t" + replacement);
}

TEST(HtmlDom, RepairsMalformedInput)
{
    // The em is closed by the paragraph's end, the stray "</em>" is dropped and the final "<"
    // stays as text.
    const auto root = parseHtmlFragment("<p><em>a</p>b</em><");
    ASSERT_FALSE(root->children().empty());
    EXPECT_EQ(root->children()[0]->innerText(), "a");
    QByteArray all;
    for (const auto &child : root->children())
        all += child->kind() == MHtmlNode::Text ? child->text() : child->innerText();
    EXPECT_EQ(all, "ab<");
}

TEST(HtmlDom, DocumentParseKeepsHtmlHeadAndBody)
{
    // The doctype leaves no node, while the comment before html stays a child of the root, giving
    // two children.
    const auto root = parseHtmlDocument("<!DOCTYPE html><!--exported--><html><head><meta "
                                        "charset=\"utf-8\"/></head><body style=\"font-size:16px\">"
                                        "<p>a</p></body></html>");
    ASSERT_EQ(root->children().size(), 2u);
    EXPECT_EQ(root->children()[0]->kind(), MHtmlNode::Comment);
    const MHtmlNode &html = *root->children()[1];
    EXPECT_EQ(html.tag(), "html");
    ASSERT_EQ(html.children().size(), 2u);
    EXPECT_EQ(html.children()[0]->tag(), "head");
    const MHtmlNode &body = *html.children()[1];
    EXPECT_EQ(body.tag(), "body");
    EXPECT_EQ(body.attribute("style"), "font-size:16px");
    EXPECT_EQ(body.innerText(), "a");

    // A bare paragraph gets an implied html element whose children are head and then body.
    const auto bare = parseHtmlDocument("<p>b</p>");
    ASSERT_EQ(bare->children().size(), 1u);
    EXPECT_EQ(bare->children()[0]->children()[1]->tag(), "body");
}

namespace {

// Writes what it is handed as text; a restart forgets it.
class RecordingSink : public silk::MHtmlSink
{
public:
    // Writes "<tag name=value ...>"; the self-closed flag is ignored, so it plays no part in the
    // comparison.
    void startElement(const QByteArray &tag, silk::MHtmlAttributes &&attributes, bool) override
    {
        record_ += "<" + tag;
        for (const auto &[name, value] : attributes)
            record_ += " " + name + "=" + value;
        record_ += ">";
    }
    void endElement() override { record_ += "</>"; }
    void text(const QByteArray &utf8) override { record_ += "[" + utf8 + "]"; }
    void restart() override
    {
        // After a restart only what follows it is compared, so a reader that starts over must
        // still end with the full record.
        record_.clear();
        ++restarts_;
    }

    QByteArray record_;
    int restarts_ = 0;
};

// The same record made from the tree parseHtmlFragment() builds.
void RecordTree(const MHtmlNode &node, RecordingSink *sink)
{
    // Comments are skipped and self-closed is passed as false, matching what the sink records from
    // the streaming reader.
    for (const auto &child : node.children()) {
        if (child->kind() == MHtmlNode::Text) {
            sink->text(child->text());
        } else if (child->kind() == MHtmlNode::Element) {
            const silk::MHtmlAttributeList attributes = child->attributes();
            sink->startElement(child->tag(),
                silk::MHtmlAttributes(attributes.begin(), attributes.end()), false);
            RecordTree(*child, sink);
            sink->endElement();
        }
    }
}

} // namespace

TEST(HtmlDom, ReadingWithoutATreeMeetsTheNodesOfTheTree)
{
    struct Case
    {
        const char *html;
        int restarts; // 1 where the module's own reader gives up part way
    };
    // A restart is expected for the unclosed, misnested input and for the &notin; reference, and
    // none for the well-nested ones.
    const Case cases[] = {
        { "<p>a <strong>b</strong><br/>c<img src=\"i\" alt=\"x\"/></p>\n<p><samp>&lt;</samp></p>", 0 },
        { "<table><tr><td>a</td></tr></table>", 0 },
        { "<p>a</p><b>open<p>b<!--c-->", 1 },
        { "<p>x &notin; y</p>", 1 },
    };
    for (const Case &c : cases) {
        RecordingSink streamed;
        silk::readHtmlFragment(c.html, &streamed);
        RecordingSink fromTree;
        RecordTree(*parseHtmlFragment(c.html), &fromTree);
        // Whatever happened before a restart, the final record must match the one built from the
        // tree.
        EXPECT_EQ(streamed.record_, fromTree.record_) << c.html;
        EXPECT_EQ(streamed.restarts_, c.restarts) << c.html;
    }
}
