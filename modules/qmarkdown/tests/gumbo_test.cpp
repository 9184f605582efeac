// The HTML parser under the node tree and the save path reads our XHTML as a
// fragment; a self-closed <br/> and whitespace-only text must be visible.
#include <string>

#include <gumbo.h>

#include <gtest/gtest.h>

namespace {

// Depth-first, pre-order search that returns the first element with the given tag. Only document
// and element nodes are descended into, so a text, comment or whitespace node ends its branch with
// nullptr.
const GumboNode *FirstElement(const GumboNode *node, GumboTag tag)
{
    if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == tag)
        return node;
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return nullptr;
    // The document node keeps its children in a different union member from an element's, so the
    // vector is picked by node type.
    const GumboVector &children
        = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        if (const GumboNode *found
            = FirstElement(static_cast<const GumboNode *>(children.data[i]), tag))
            return found;
    }
    return nullptr;
}

} // namespace

TEST(Gumbo, ParsesXhtmlFragmentInDivContext)
{
    const std::string html = "<p>a<br/>b <code>x &lt; y</code></p>\n<p> </p>";
    GumboOptions options = kGumboDefaultOptions;
    // Parses the string as the content of a div, the way the save path reads the XHTML.
    options.fragment_context = GUMBO_TAG_DIV;
    GumboOutput *out = gumbo_parse_with_options(&options, html.data(), html.size());
    const GumboNode *br = FirstElement(out->root, GUMBO_TAG_BR);
    ASSERT_NE(br, nullptr);
    // original_tag holds the tag's bytes as they were written in the source, which keeps the
    // self-closing slash visible.
    const std::string original(br->v.element.original_tag.data, br->v.element.original_tag.length);
    EXPECT_EQ(original, "<br/>");
    const GumboNode *code = FirstElement(out->root, GUMBO_TAG_CODE);
    ASSERT_NE(code, nullptr);
    ASSERT_EQ(code->v.element.children.length, 1u);
    // The &lt; entity is decoded in the text node, so the code element's one child reads x < y.
    EXPECT_STREQ(
        static_cast<const GumboNode *>(code->v.element.children.data[0])->v.text.text, "x < y");
    // The output is freed with the same options it was parsed with.
    gumbo_destroy_output(&options, out);
}
