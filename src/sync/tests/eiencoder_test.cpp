// Golden bytes of the term encoder: what the server's decoder sees for each
// element kind, at the edges where erl_interface changes the tag.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/eiencoder.h"

namespace {

using eipp::EIEncoder;
using Bytes = std::vector<unsigned char>;

// Copies the string's chars into unsigned bytes, so text can be compared against the expected byte
// vectors.
Bytes Of(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

// Joins the parts in the order given, so Cat({{1,2},{3}}) gives {1,2,3}.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Runs the body on a fresh encoder and takes its bytes only after the body has returned, so any
// TupleScope declared inside the body has already been destroyed.
Bytes Encoded(const std::function<void(EIEncoder &)> &body)
{
    EIEncoder encoder;
    body(encoder);
    return Of(encoder.ToString());
}

// Builds the bytes expected for text encoded as a list: a leading 108, the length as four
// big-endian bytes, each byte preceded by 97, then a closing 106 as in the empty-text case; for
// "ab" that is {108,0,0,0,2,97,'a',97,'b',106}.
Bytes SmallIntegerList(const std::string &bytes)
{
    Bytes list { 108 };
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    list.insert(list.end(),
        { Bytes::value_type(n >> 24), Bytes::value_type(n >> 16), Bytes::value_type(n >> 8),
            Bytes::value_type(n) });
    for (unsigned char c : bytes)
        list.insert(list.end(), { 97, c });
    list.push_back(106);
    return list;
}

struct GoldenCase
{
    const char *name;
    std::function<void(EIEncoder &)> body;
    Bytes expected;
};

// One byte either side of the boundary the golden cases check: 65535 bytes still fit the two-byte
// length 0xff 0xff, 65536 do not.
const std::string k65535(65535, 'x');
const std::string k65536(65536, 'y');

TEST(EIEncoder, GoldenBytes)
{
    const std::vector<GoldenCase> cases = {
        { "{server_info}",
            [](EIEncoder &e) {
                EIEncoder::TupleScope t(e, 1);
                e.EncodeAtom("server_info");
            },
            Cat({ { 131, 104, 1, 119, 11 }, Of("server_info") }) },
        { "empty text is NIL", [](EIEncoder &e) { e.EncodeString(""); }, { 131, 106 } },
        { "65535-byte text is STRING_EXT", [](EIEncoder &e) { e.EncodeString(k65535); },
            Cat({ { 131, 107, 0xff, 0xff }, Of(k65535) }) },
        { "65536-byte text is a list of small integers",
            [](EIEncoder &e) { e.EncodeString(k65536); },
            Cat({ { 131 }, SmallIntegerList(k65536) }) },
        { "-1 is INTEGER_EXT", [](EIEncoder &e) { e.EncodeLongLong(-1); },
            { 131, 98, 255, 255, 255, 255 } },
        { "7 is SMALL_INTEGER_EXT", [](EIEncoder &e) { e.EncodeLongLong(7); }, { 131, 97, 7 } },
        { "a millisecond time is SMALL_BIG_EXT",
            [](EIEncoder &e) { e.EncodeLongLong(3000000000LL); },
            { 131, 110, 4, 0, 0x00, 0x5e, 0xd0, 0xb2 } },
        { "a negative big keeps its sign byte",
            [](EIEncoder &e) { e.EncodeLongLong(-3000000000LL); },
            { 131, 110, 4, 1, 0x00, 0x5e, 0xd0, 0xb2 } },
        { "nested tuples close inside out",
            [](EIEncoder &e) {
                EIEncoder::TupleScope outer(e, 2);
                e.EncodeAtom("a");
                EIEncoder::TupleScope inner(e, 1);
                e.EncodeLongLong(1);
            },
            { 131, 104, 2, 119, 1, 'a', 104, 1, 97, 1 } },
    };
    // Each case gets its own encoder through Encoded, so a failing case cannot spill bytes into
    // the next, and its name labels the failure.
    for (const GoldenCase &c : cases)
        EXPECT_EQ(Encoded(c.body), c.expected) << c.name;
}

TEST(EIEncoder, AnyFailedStepLeavesNoBytes)
{
    EIEncoder encoder;
    {
        // The scope sits in its own block so that it has closed before ok() and ToString() are
        // checked.
        EIEncoder::TupleScope tuple(encoder, 3);
        encoder.EncodeAtom("fine");
        encoder.EncodeAtom(std::string(300, 'a')); // beyond the atom length limit
        encoder.EncodeLongLong(1); // must not mask the failure
    }
    EXPECT_FALSE(encoder.ok());
    EXPECT_EQ(encoder.ToString(), "");
}

} // namespace
