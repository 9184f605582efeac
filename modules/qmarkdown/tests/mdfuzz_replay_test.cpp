// Replays the fuzz checks over the seed corpus and deterministic mutations of
// it, so that every build checks what the fuzzer checks (under the address
// sanitizer build, out-of-bounds reads too): the same rendering twice, and
// every word of the input in the XHTML.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/mdfuzzcheck.h"

namespace {

std::vector<std::string> SeedCorpus()
{
    std::vector<std::string> seeds;
    for (const auto &entry : std::filesystem::directory_iterator(PENNARO_MD_FUZZ_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        seeds.push_back(bytes.str());
    }
    return seeds;
}

// xorshift64: the same mutations on every run.
struct Random
{
    uint64_t state = 0x9E3779B97F4A7C15ull;
    uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
};

void Replay(const std::string &input)
{
    // An exact-size heap copy, so that a read past the end is caught.
    std::vector<uint8_t> bytes(input.begin(), input.end());
    const mdfuzz::Renderings xhtml = mdfuzz::RenderTwice(bytes.data(), bytes.size());
    EXPECT_EQ(xhtml.first, xhtml.second) << "input: " << input;
    EXPECT_EQ(mdfuzz::LostWord(input, xhtml.first), "")
        << "input: " << input << "\nxhtml: " << xhtml.first;
}

TEST(MarkdownFuzzReplay, SeedCorpusRenders)
{
    const auto seeds = SeedCorpus();
    ASSERT_GE(seeds.size(), 5u);
    for (const auto &seed : seeds)
        Replay(seed);
}

TEST(MarkdownFuzzReplay, LostWordsAreFound)
{
    const struct
    {
        const char *input;
        const char *xhtml;
        const char *lost;
    } cases[] = {
        { "some *text*", "<p>some <em>text</em></p>", "" },
        { "some *text*", "<p>some <em></em></p>", "text" },
        { "x\n\n[r]: /url", "<p>x</p>", "" },
        { "a[^n] b\n\n[^n]: body\n\n    more", "<p>a<sup>1</sup> b</p>", "" },
        { "[r]: /url\nlazy\n\n    more\n\nafter", "<p></p>", "after" },
        { "[t][ref]", "<p>t</p>", "" },
        { "```python extra\ncode\n```", "<pre><code>code</code></pre>", "" },
        { "\xE7\xAC\x94\xE8\xAE\xB0 note", "<p>note</p>", "\xE7\xAC\x94\xE8\xAE\xB0" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(mdfuzz::LostWord(c.input, c.xhtml), c.lost) << c.input;
}

TEST(MarkdownFuzzReplay, MutatedSeedsRender)
{
    static const char kSyntax[] = "*~`[]()!<>\\&^\"$|#-=+:_\n\t\r ";
    const auto seeds = SeedCorpus();
    Random random;
    for (int round = 0; round < 3000; ++round) {
        std::string input = seeds[random.Below(seeds.size())];
        const size_t edits = 1 + random.Below(8);
        for (size_t e = 0; e < edits; ++e) {
            const size_t at = random.Below(input.size() + 1);
            switch (random.Below(4)) {
            case 0: // insert syntax
                input.insert(at, 1 + random.Below(6), kSyntax[random.Below(sizeof(kSyntax) - 1)]);
                break;
            case 1: // erase
                input.erase(at, random.Below(8));
                break;
            case 2: // any byte
                input.insert(at, 1, static_cast<char>(random.Below(256)));
                break;
            default: // splice another seed
                input.insert(at, seeds[random.Below(seeds.size())].substr(0, random.Below(64)));
            }
        }
        Replay(input);
    }
}

} // namespace
