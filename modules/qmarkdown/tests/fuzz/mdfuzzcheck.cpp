#include "mdfuzzcheck.h"

#include "parser/mdhtmlrenderer.h"
#include "parser/mdparser.h"

#include <vector>

namespace mdfuzz {

namespace {

bool IsWordByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}

bool IsBlank(const std::string &line)
{
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

bool StartsDefinition(const std::string &line)
{
    const size_t first = line.find_first_not_of(' ');
    return first != std::string::npos && first <= 3 && line[first] == '['
        && line.find("]:", first) != std::string::npos;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Addresses reach the XHTML percent-encoded.
std::string PercentDecoded(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0
            && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A word as an address writes it: its non-ASCII bytes percent-encoded. Next
// to an escape the address already held ("%FF" before a byte 0x8C), the word
// of the input is found neither as written nor decoded, only like this.
std::string PercentEncodedNonAscii(const std::string &word)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

// Whether the "[" at `at` may open the label of "[text][label]": the page
// dialect lets white space, a line feed included, stand between the two.
bool FollowsLinkText(const std::string &input, size_t at)
{
    while (at > 0 && (input[at - 1] == ' ' || input[at - 1] == '\t' || input[at - 1] == '\n'
               || input[at - 1] == '\r'))
        --at;
    return at > 0 && input[at - 1] == ']';
}

// Marks the bytes of `input` whose words may be dropped by design.
std::vector<bool> ExemptBytes(const std::string &input)
{
    std::vector<bool> exempt(input.size(), false);
    // Labels: "[^label]" and the "[label]" of "[text][label]".
    for (size_t i = 0; i < input.size(); ++i) {
        const bool footnote = input[i] == '[' && i + 1 < input.size() && input[i + 1] == '^';
        const bool reference = input[i] == '[' && FollowsLinkText(input, i);
        if (!footnote && !reference)
            continue;
        const size_t close = input.find(']', i);
        for (size_t k = i; k < (close == std::string::npos ? input.size() : close); ++k)
            exempt[k] = true;
    }
    // Definitions with their paragraphs and indented continuations, and fence
    // lines.
    bool in_definition = false;
    bool after_blank = false;
    for (size_t start = 0; start < input.size();) {
        size_t end = input.find('\n', start);
        end = end == std::string::npos ? input.size() : end + 1;
        const std::string line = input.substr(start, end - start);
        const bool blank = IsBlank(line);
        const bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        if (StartsDefinition(line))
            in_definition = true;
        else if (in_definition && !blank && !indented && after_blank)
            in_definition = false;
        const bool fence
            = line.find("```") != std::string::npos || line.find("~~~") != std::string::npos;
        if (in_definition || fence)
            std::fill(exempt.begin() + start, exempt.begin() + end, true);
        after_blank = blank;
        start = end;
    }
    return exempt;
}

} // namespace

namespace {

std::string Render(MdParser *parser, const uint8_t *data, size_t size)
{
    MdBuffer *out = newBuffer(64);
    parser->render(out, data, size);
    std::string xhtml(reinterpret_cast<const char *>(out->data), out->size);
    freeBuffer(out);
    return xhtml;
}

} // namespace

Renderings RenderTwice(const uint8_t *data, size_t size)
{
    MdRenderer *renderer = createHtmlRenderer(MdHtmlFlags::Xhtml, 0);
    MdParser *parser = createMdParser(renderer, MdExtensions::PageDialect, 16);
    Renderings out;
    out.first = Render(parser, data, size);
    out.second = Render(parser, data, size);
    freeMdParser(parser);
    freeHtmlRenderer(renderer);
    return out;
}

std::string LostWord(const std::string &input, const std::string &xhtml)
{
    const std::string decoded = PercentDecoded(xhtml);
    const std::vector<bool> exempt = ExemptBytes(input);
    // A byte order mark at the start is not text: the parser drops it.
    const bool bom = input.compare(0, 3, "\xEF\xBB\xBF") == 0;
    for (size_t i = bom ? 3 : 0; i < input.size();) {
        if (!IsWordByte(static_cast<unsigned char>(input[i]))) {
            ++i;
            continue;
        }
        size_t end = i;
        bool checked = true;
        while (end < input.size() && IsWordByte(static_cast<unsigned char>(input[end]))) {
            checked = checked && !exempt[end];
            ++end;
        }
        const std::string word = input.substr(i, end - i);
        if (checked && xhtml.find(word) == std::string::npos
            && decoded.find(word) == std::string::npos
            && xhtml.find(PercentEncodedNonAscii(word)) == std::string::npos)
            return word;
        i = end;
    }
    return std::string();
}

} // namespace mdfuzz
