/*
 * Tests the growable byte buffer and the term skipper at their edges: how capacity grows, how Take
 * cuts a range out and closes the gap, and that takes out of range, appends that would overflow
 * and truncated terms are refused without changing the buffer.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "net/bytebuffer.h"
#include "net/termvalidator.h"

namespace {

TEST(ByteBufferTest, GrowsByDoublingAndKeepsASpareNul)
{
    ByteBufferPtr buffer(ByteBufferNew(0));
    ASSERT_TRUE(buffer);
    // A request of 0 still gives capacity 4; appending 4 bytes then doubles it to 8, keeping a
    // spare byte for the terminating NUL.
    EXPECT_EQ(buffer->capacity, 4u);
    ASSERT_TRUE(ByteBufferAppend(buffer.get(), "abcd", 4));
    EXPECT_EQ(buffer->capacity, 8u);
    ASSERT_TRUE(ByteBufferPutChar(buffer.get(), 'e'));
    EXPECT_STREQ(buffer->data, "abcde");
    EXPECT_EQ(buffer->size, 5u);
}

TEST(ByteBufferTest, TakeCutsFromThePositionAndClosesTheGap)
{
    ByteBufferPtr buffer(ByteBufferNew(4));
    ASSERT_TRUE(ByteBufferAppend(buffer.get(), "0123456789", 10));
    ByteBufferPtr front(ByteBufferTake(buffer.get(), 0, 3));
    ASSERT_TRUE(front);
    EXPECT_STREQ(front->data, "012");
    // After the front take the buffer holds 3456789, so position 2 cuts out 56 and leaves 34789.
    ByteBufferPtr middle(ByteBufferTake(buffer.get(), 2, 2));
    ASSERT_TRUE(middle);
    EXPECT_STREQ(middle->data, "56");
    EXPECT_STREQ(buffer->data, "34789");
    EXPECT_EQ(buffer->size, 5u);
    // A take of 0 bytes is an empty buffer, not a refusal.
    ByteBufferPtr none(ByteBufferTake(buffer.get(), 0, 0));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->size, 0u);
}

TEST(ByteBufferTest, TakeRefusesRangesBeyondTheHeldBytes)
{
    ByteBufferPtr buffer(ByteBufferNew(16));
    ASSERT_TRUE(ByteBufferAppend(buffer.get(), "abcdef", 6));
    const struct
    {
        size_t position, n;
    } cases[] = { { 0, 7 }, { 6, 1 }, { 7, 0 }, { 3, SIZE_MAX }, { SIZE_MAX, 2 } };
    for (const auto &c : cases) {
        EXPECT_EQ(ByteBufferTake(buffer.get(), c.position, c.n), nullptr)
            << c.position << "+" << c.n;
        EXPECT_STREQ(buffer->data, "abcdef");
    }
}

TEST(ByteBufferTest, AppendRefusesASizeThatWouldOverflow)
{
    ByteBufferPtr buffer(ByteBufferNew(8));
    ASSERT_TRUE(ByteBufferAppend(buffer.get(), "ab", 2));
    // 2 + (SIZE_MAX - 1) overflows size_t, so the append fails and leaves size and data unchanged.
    EXPECT_FALSE(ByteBufferAppend(buffer.get(), "x", SIZE_MAX - 1));
    EXPECT_EQ(buffer->size, 2u);
    EXPECT_STREQ(buffer->data, "ab");
}

TEST(TermValidatorTest, SkipTermStopsAtTheEndOfTheBuffer)
{
    // {a, "bc"} as a tuple, then cut at every length.
    const char term[] = { 104, 2, 115, 1, 'a', 107, 0, 2, 'b', 'c' };
    size_t end = 0;
    ASSERT_TRUE(net::SkipTerm(term, sizeof term, 0, &end));
    EXPECT_EQ(end, sizeof term);
    // Every shorter prefix must fail instead of reading past size.
    for (size_t size = 0; size < sizeof term; ++size)
        EXPECT_FALSE(net::SkipTerm(term, size, 0, &end)) << size;
}

} // namespace
