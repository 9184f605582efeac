/*
 * Builds the markdown pages that the page benchmarks load, two from generated blocks and one from
 * markdown files read off disk. Generated pages pass one seeded Random by reference through every
 * block builder, so the order of calls fixes every byte of the page. Blocks keeps appending blocks
 * until the size is reached, and RealWorldPage repeats the sorted corpus files, cutting the last
 * one at a blank line.
 */
#include "pageinput.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace pennaro::bench {

namespace {

// A small deterministic generator; the pages must not depend on the
// standard library's distributions.
class Random
{
public:
    explicit Random(uint64_t seed)
        : state_(seed)
    {
    }
    // One 64-bit linear congruential step with unsigned wraparound, then the state's top 31 bits
    // taken modulo n give a value in [0, n); n must be positive.
    int below(int n)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state_ >> 33) % static_cast<uint64_t>(n));
    }

private:
    uint64_t state_;
};

const char *const kWords[] = { "note", "page", "section", "idea", "plan", "draft", "list", "table",
    "code", "link", "quote", "text", "value", "result", "build", "test", "review", "merge",
    "branch", "sync", "store", "render" };
const char *const kCjk[] = { "笔记", "页面", "段落", "标题", "列表", "表格", "代码", "引用", "文字",
    "内容", "同步", "保存", "渲染", "编辑器" };

// Joins count words with single spaces, e.g. count 3 gives three words and two spaces; count 0
// gives an empty string.
std::string Words(Random &random, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            out += ' ';
        out += kWords[random.below(std::size(kWords))];
    }
    return out;
}

// Unlike Words, the CJK words run together without spaces and always end in an ideographic full
// stop, even for count 0.
std::string Cjk(Random &random, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += kCjk[random.below(std::size(kCjk))];
    return out + "。";
}

std::string Paragraph(Random &random)
{
    std::string out;
    // Three to seven parts; each of the eight marked forms has odds 1 in 12, and the other 4 in 12
    // give plain words ending in a period.
    const int parts = 3 + random.below(5);
    for (int i = 0; i < parts; ++i) {
        const std::string words = Words(random, 2 + random.below(5));
        switch (random.below(12)) {
        case 0:
            out += "*" + words + "*";
            break;
        case 1:
            out += "**" + words + "**";
            break;
        case 2:
            out += "[" + words + "](https://example.org/" + std::to_string(random.below(999)) + ")";
            break;
        case 3:
            out += "`" + words + "`";
            break;
        case 4:
            out += "~~" + words + "~~";
            break;
        case 5:
            out += "![" + words + "](pictures/p" + std::to_string(random.below(99)) + ".png)";
            break;
        case 6:
            out += "$x_" + std::to_string(random.below(9)) + "^2 + y$";
            break;
        case 7:
            out += Cjk(random, 3 + random.below(6));
            break;
        default:
            out += words + ".";
            break;
        }
        out += ' ';
    }
    // Every part is followed by a space and there is at least one part, so the last character is
    // that space; it becomes the line end.
    out.back() = '\n';
    return out;
}

std::string NestedList(Random &random)
{
    std::string out;
    const bool ordered = random.below(2) == 0;
    int number = 1;
    // Six items at depths 0, 1, 2, 1, 0, 0, four spaces per level; when ordered, only the three
    // top-level items are numbered 1, 2, 3.
    for (int depth : { 0, 1, 2, 1, 0, 0 }) {
        out += std::string(4 * depth, ' ');
        out += ordered && depth == 0 ? std::to_string(number++) + ". " : std::string("- ");
        out += Words(random, 3 + random.below(4)) + "\n";
    }
    return out;
}

std::string CodeBlock(Random &random)
{
    std::string out = "```js\nfunction f() {\n";
    const int lines = 2 + random.below(5);
    for (int i = 0; i < lines; ++i)
        out += "\tlet " + Words(random, 1) + " = " + std::to_string(i) + ";\n";
    return out + "}\n```\n";
}

std::string Table(Random &random)
{
    std::string out = "| name | count | note |\n| --- | --- | --- |\n";
    const int rows = 2 + random.below(4);
    for (int i = 0; i < rows; ++i) {
        out += "| " + Words(random, 2) + " | " + std::to_string(random.below(100)) + " | **"
            + Words(random, 1) + "** |\n";
    }
    return out;
}

std::string Quote(Random &random)
{
    return "> " + Paragraph(random) + "> " + Words(random, 5) + "\n";
}

std::string MixedBlock(Random &random)
{
    // Odds 1 in 11 each for headings of one to three marks, lists, tables, code, quotes, CJK runs
    // and display formulas; the other 4 in 11 are paragraphs.
    switch (random.below(11)) {
    case 0:
        return std::string(1 + random.below(3), '#') + " " + Words(random, 3) + "\n";
    case 1:
        return NestedList(random);
    case 2:
        return Table(random);
    case 3:
        return CodeBlock(random);
    case 4:
        return Quote(random);
    case 5:
        return Cjk(random, 20 + random.below(40)) + "\n";
    case 6:
        return "$$\n\\sum_{i=1}^{n} x_i = " + std::to_string(random.below(99)) + "\n$$\n";
    default:
        return Paragraph(random);
    }
}

std::string FrameBlock(Random &random)
{
    switch (random.below(3)) {
    case 0:
        return CodeBlock(random);
    case 1:
        return Quote(random);
    default:
        return Table(random);
    }
}

template <typename Block> std::string Blocks(size_t bytes, uint64_t seed, Block block)
{
    Random random(seed);
    std::string out;
    // The extra line feed leaves a blank line between blocks; the loop stops once the size is
    // reached, so a page overshoots by at most one block and its line feed.
    while (out.size() < bytes)
        out += block(random) + "\n";
    return out;
}

// The end of the first line at or after `from` that a blank line follows
// (line feeds or carriage return and line feed), or the page's size.
size_t BlankLineAfter(const std::string &page, size_t from)
{
    // Example: in "a\n\nb" from 0, the line feed at 1 is followed by another, so 2 is returned and
    // the cut keeps "a\n"; a carriage return between them is skipped. With from at or past the
    // end, find gives npos and the whole page is kept.
    for (size_t at = page.find('\n', from); at != std::string::npos; at = page.find('\n', at + 1)) {
        size_t next = at + 1;
        if (next < page.size() && page[next] == '\r')
            ++next;
        if (next < page.size() && page[next] == '\n')
            return at + 1;
    }
    return page.size();
}

} // namespace

std::vector<std::string> MarkdownFilesUnder(const std::string &directory)
{
    namespace fs = std::filesystem;
    const fs::path root(directory);
    std::vector<fs::path> paths;
    std::error_code error;
    // An error in the walk ends it quietly, so a missing directory yields an empty list; sorting
    // makes the page order independent of the file system's.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".md")
            paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> pages;
    for (const fs::path &path : paths) {
        std::ifstream in(path, std::ios::binary);
        pages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return pages;
}

namespace {

std::vector<std::string> CorpusPages()
{
    return MarkdownFilesUnder(PENNARO_REAL_WORLD_CORPUS);
}

} // namespace

// Fixed seeds, one per generated kind, so a given size always produces the same page.
std::string MixedPage(size_t bytes)
{
    return Blocks(bytes, 20261212, MixedBlock);
}

std::string FrameDensePage(size_t bytes)
{
    return Blocks(bytes, 20261213, FrameBlock);
}

std::string RealWorldPage(size_t bytes)
{
    // Read from disk once per process and shared by every size.
    static const std::vector<std::string> pages = CorpusPages();
    std::string out;
    if (pages.empty())
        return out;
    // Files wrap around as needed; a file shorter than the bytes still wanted is appended whole,
    // since its cut is its size.
    for (size_t i = 0; out.size() < bytes; i = (i + 1) % pages.size()) {
        // The last page is cut at the first blank line past the size.
        const std::string &page = pages[i];
        const size_t cut = BlankLineAfter(page, bytes - out.size());
        out.append(page, 0, cut);
        out += "\n\n";
    }
    return out;
}

} // namespace pennaro::bench
