// The span index answers every search as a plain scan of the text would,
// whatever the order of the searches: the stretches it remembers as holding
// no match and the tables it builds once scans grow costly are invisible.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "parser/mdspanindex_p.h"

namespace {

size_t ScanFor(const std::string &text, uint8_t byte, size_t from, size_t limit)
{
    for (size_t i = from; i < limit; ++i) {
        if (static_cast<uint8_t>(text[i]) == byte)
            return i;
    }
    return limit;
}

size_t ScanForSpace(const std::string &text, bool space, size_t from, size_t limit)
{
    for (size_t i = from; i < limit; ++i) {
        if ((text[i] == ' ' || text[i] == '\n') == space)
            return i;
    }
    return limit;
}

struct SearchOrder
{
    const char *name;
    // The start and limit of search k of n over a text of `size` bytes.
    void (*next)(std::mt19937 &random, size_t k, size_t n, size_t size, size_t *from, size_t *limit);
};

const SearchOrder kOrders[] = {
    { "rising starts, one limit",
        [](std::mt19937 &, size_t k, size_t n, size_t size, size_t *from, size_t *limit) {
            *from = k * size / n;
            *limit = size;
        } },
    { "falling starts, nested limits",
        [](std::mt19937 &, size_t k, size_t n, size_t size, size_t *from, size_t *limit) {
            *from = (n - 1 - k) * size / n;
            *limit = std::min(size, *from + 1 + (k % 7) * size / 5);
        } },
    { "anywhere",
        [](std::mt19937 &random, size_t, size_t, size_t size, size_t *from, size_t *limit) {
            *from = random() % (size + 1);
            *limit = *from + random() % (size + 1 - *from);
        } },
};

TEST(MdSpanIndex, SearchesAnswerAsAScanInAnyOrder)
{
    std::mt19937 random(20261213);
    for (const SearchOrder &order : kOrders) {
        for (int round = 0; round < 40; ++round) {
            // Sparse and dense bytes of interest, so that some kinds build
            // their tables and others keep scanning.
            const std::string alphabet = round % 2 ? "ab ]\n" : "abcdefghij]  x\n`*";
            std::string text(50 + random() % 3000, 'a');
            for (char &c : text)
                c = alphabet[random() % alphabet.size()];
            const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
            MdSpanIndex index;
            index.reset(bytes, text.size());
            const size_t searches = 4 * text.size();
            for (size_t k = 0; k < searches; ++k) {
                size_t from = 0;
                size_t limit = 0;
                order.next(random, k, searches, text.size(), &from, &limit);
                SCOPED_TRACE(std::string(order.name) + ", round " + std::to_string(round)
                    + ", from " + std::to_string(from) + " to " + std::to_string(limit));
                for (const uint8_t byte : { uint8_t(']'), uint8_t('`'), uint8_t('*') })
                    ASSERT_EQ(index.next(byte, from, limit), ScanFor(text, byte, from, limit));
                ASSERT_EQ(index.skipSpaceOrNewline(from, limit), ScanForSpace(text, false, from, limit));
                ASSERT_EQ(index.nextSpaceOrNewline(from, limit), ScanForSpace(text, true, from, limit));
            }
        }
    }
}

} // namespace
