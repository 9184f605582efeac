// Byte buffers, work stacks and the two escaping rules of the XHTML renderer.

#include <string>

#include <gtest/gtest.h>

#include "parser/mdbuffer.h"
#include "parser/mdhtmlrenderer.h"

namespace {

std::string Str(const MdBuffer *b)
{
    // Copies exactly size bytes rather than stopping at a NUL, so the NulKept row can compare
    // embedded zero bytes.
    return std::string(reinterpret_cast<const char *>(b->data), b->size);
}

struct EscapeCase
{
    const char *name;
    std::string input;
    std::string expected;
};

class EscapeHtmlTable : public testing::TestWithParam<EscapeCase>
{
};
class EscapeHrefTable : public testing::TestWithParam<EscapeCase>
{
};

TEST_P(EscapeHtmlTable, Escapes)
{
    MdBuffer *out = newBuffer(64);
    const EscapeCase &c = GetParam();
    escapeHtml(out, reinterpret_cast<const uint8_t *>(c.input.data()), c.input.size());
    EXPECT_EQ(Str(out), c.expected);
    freeBuffer(out);
}

TEST_P(EscapeHrefTable, Escapes)
{
    MdBuffer *out = newBuffer(64);
    const EscapeCase &c = GetParam();
    escapeHref(out, reinterpret_cast<const uint8_t *>(c.input.data()), c.input.size());
    EXPECT_EQ(Str(out), c.expected);
    freeBuffer(out);
}

// Each row's name becomes the test's name suffix, so names in one table must differ and may hold
// only letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<EscapeCase> &info)
{
    return info.param.name;
}

// The HTML rule turns only the five characters " & ' < > into entities, the apostrophe as &#39;;
// UTF-8 bytes and NUL are copied unchanged.
const EscapeCase kHtmlCases[] = {
    { "Empty", "", "" },
    { "NothingToEscape", "plain text / slash", "plain text / slash" },
    { "AllFive", "\"&'<>", "&quot;&amp;&#39;&lt;&gt;" },
    { "MixedRuns", "a<b>c&&d", "a&lt;b&gt;c&amp;&amp;d" },
    { "Utf8Kept", "\xe4\xb8\xad<", "\xe4\xb8\xad&lt;" },
    { "NulKept", std::string("a\0b", 3), std::string("a\0b", 3) },
};

// The href rule copies the listed safe set, writes & and ' as entities (the apostrophe as &#x27;)
// and percent-encodes every other byte in uppercase hex, so é (C3 A9) becomes %C3%A9.
const EscapeCase kHrefCases[] = {
    { "SafeSetCopied", "azAZ09!#$%()*+,-./:;=?@_", "azAZ09!#$%()*+,-./:;=?@_" },
    { "Space", "/a b", "/a%20b" },
    { "AmpersandAndApostrophe", "a&b'c", "a&amp;b&#x27;c" },
    { "Unsafe", "\"<>[\\]^`{|}~", "%22%3C%3E%5B%5C%5D%5E%60%7B%7C%7D%7E" },
    { "Controls", "\t\n\x7f", "%09%0A%7F" },
    { "Utf8UpperHex", "\xc3\xa9", "%C3%A9" },
};

INSTANTIATE_TEST_SUITE_P(Html, EscapeHtmlTable, testing::ValuesIn(kHtmlCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Href, EscapeHrefTable, testing::ValuesIn(kHrefCases), CaseName);

// A new buffer holds no storage until its first write, and capacity moves in whole units of 64:
// grow(200) rounds up to four units, 256, and a smaller request leaves the capacity as it is.
TEST(MdBuffer, GrowsByWholeUnits)
{
    MdBuffer *b = newBuffer(64);
    EXPECT_EQ(b->capacity, 0u);
    b->appendChar('x');
    EXPECT_EQ(b->capacity, 64u);
    b->grow(200);
    EXPECT_EQ(b->capacity, 256u);
    b->grow(10);
    EXPECT_EQ(b->capacity, 256u);
    freeBuffer(b);
}

// With a unit of 4, the 23 formatted bytes after "ab" exceed the room, so appendFormat must grow
// and write again instead of truncating.
TEST(MdBuffer, AppendFormatGrowsWhenTheResultDoesNotFit)
{
    MdBuffer *b = newBuffer(4);
    b->appendString("ab");
    b->appendFormat("<h%d>%s", 3, "a long heading text");
    EXPECT_EQ(Str(b), "ab<h3>a long heading text");
    freeBuffer(b);
}

// Zero means a match, as with strncmp; a prefix longer than the content is no match.
TEST(MdBuffer, StartsWithIsZeroOnMatch)
{
    MdBuffer *b = newBuffer(8);
    b->appendString("mailto:x");
    EXPECT_EQ(b->startsWith("mailto:"), 0);
    EXPECT_NE(b->startsWith("mailto:xy"), 0);
    EXPECT_NE(b->startsWith("http"), 0);
    freeBuffer(b);
}

// A count of zero still yields room for eight buffers. A released buffer is handed back by the
// next take, emptied, and 21 takes grow the stack past its first eight.
TEST(MdWorkStack, ReusesReleasedBuffersEmptied)
{
    MdWorkStack stack;
    stack.init(0, 64);
    EXPECT_EQ(stack.capacity, 8u);
    MdBuffer *first = stack.take();
    first->appendString("abc");
    stack.release();
    MdBuffer *again = stack.take();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->size, 0u);
    for (int i = 0; i < 20; ++i)
        stack.take();
    EXPECT_EQ(stack.size, 21u);
    EXPECT_GE(stack.capacity, 21u);
    stack.clear();
}

// SkipHtml and EscapeHtml both leave the HTML block operation unset, HtmlAsText adds an entity
// operation, and none of the renderers sets document start or end.
TEST(HtmlRenderer, SkipOrEscapeHtmlRemovesTheHtmlBlockOperation)
{
    MdRenderer *plain = createHtmlRenderer(MdHtmlFlags::Xhtml, 0);
    MdRenderer *skip = createHtmlRenderer(MdHtmlFlags::SkipHtml, 0);
    MdRenderer *escape = createHtmlRenderer(MdHtmlFlags::EscapeHtml, 0);
    EXPECT_NE(plain->onHtmlBlock, nullptr);
    EXPECT_EQ(skip->onHtmlBlock, nullptr);
    EXPECT_EQ(escape->onHtmlBlock, nullptr);
    EXPECT_EQ(plain->onEntity, nullptr);
    MdRenderer *editor = createHtmlRenderer(MdHtmlFlags::Xhtml | MdHtmlFlags::HtmlAsText, 0);
    EXPECT_NE(editor->onHtmlBlock, nullptr);
    EXPECT_NE(editor->onEntity, nullptr);
    freeHtmlRenderer(editor);
    EXPECT_EQ(plain->onDocumentStart, nullptr);
    EXPECT_EQ(plain->onDocumentEnd, nullptr);
    freeHtmlRenderer(plain);
    freeHtmlRenderer(skip);
    freeHtmlRenderer(escape);
}

// With 2 as the level limit only h1 and h2 get ids, and the counter advances only when an id is
// written: h1 gets toc_0, h3 none, h2 toc_1.
TEST(HtmlRenderer, HeadingIdsUpToTheirLevel)
{
    MdRenderer *r = createHtmlRenderer(MdHtmlFlags::Xhtml, 2);
    MdBuffer *out = newBuffer(64);
    for (const long level : { 1, 3, 2 }) {
        r->openBlock(out, MdBlock::Heading, 0, level, r->state);
        out->appendChar('T');
        r->closeBlock(out, MdBlock::Heading, 0, level, r->state);
    }
    EXPECT_EQ(Str(out), "<h1 id=\"toc_0\">T</h1>\n\n<h3>T</h3>\n\n<h2 id=\"toc_1\">T</h2>\n");
    freeBuffer(out);
    freeHtmlRenderer(r);
}

} // namespace
