/*
 * Tests several small core utilities. MTicker gets named stopwatches driven by a fake clock, and
 * its default steady clock is checked for monotonic readings. Module options read as false or
 * empty until set. MString is checked for its CJK range test, its Chinese-or-alphanumeric check,
 * its JSON parsing with logged errors, and trimming that keeps the ideographic space.
 * LogSystemInfo must log a fixed sequence of lines. LogCapture collects the log lines that each
 * case inspects.
 */
#include <gtest/gtest.h>

#include "logcapture.h"
#include "moduleoption.h"
#include "mstring.h"
#include "mticker.h"
#include "systeminfo.h"

#include <QRegularExpression>

namespace {

// A hand-moved clock for the stopwatches, restored when the case ends.
class FakeTickerClock
{
public:
    FakeTickerClock()
    {
        // The lambda reads now_ns through `this`, so the clock object must outlive every MTicker
        // call in the case. The destructor installs an empty function, which puts back the default
        // clock.
        MTicker::SetClockForTesting([this] { return now_ns; });
    }
    ~FakeTickerClock() { MTicker::SetClockForTesting({}); }
    // Starts at 1 s in nanoseconds, so a start time is never zero.
    qint64 now_ns = 1000000000;
};

} // namespace

TEST(MTicker, NamesTimeIndependently)
{
    FakeTickerClock clock;
    MTicker::start("a");
    clock.now_ns += 20000000;
    MTicker::start("b");
    clock.now_ns += 5000000;
    // "a" started at 1.000 s and "b" at 1.020 s. At 1.025 s, "a" shows 25 000 000 ns (25 ms) and
    // "b" shows 5 ms.
    EXPECT_EQ(MTicker::elapsed("a"), 25000000);
    EXPECT_DOUBLE_EQ(MTicker::elapsedMs("a"), 25.0);
    EXPECT_DOUBLE_EQ(MTicker::elapsedMs("b"), 5.0);
    // A name that was never started reads 0, not an error.
    EXPECT_EQ(MTicker::elapsed("never started"), 0);
}

TEST(MTicker, RestartReplacesTheStart)
{
    FakeTickerClock clock;
    MTicker::start("r");
    clock.now_ns += 20000000;
    MTicker::start("r");
    clock.now_ns += 3000000;
    // The second start overwrites the first, so only the 3 ms since then count.
    EXPECT_EQ(MTicker::elapsed("r"), 3000000);
}

TEST(MTicker, RunsOnTheSteadyClockByDefault)
{
    MTicker::start("steady");
    const qint64 first = MTicker::elapsed("steady");
    const qint64 second = MTicker::elapsed("steady");
    EXPECT_GE(first, 0);
    EXPECT_GE(second, first);
}

TEST(ModuleOption, UnsetKeysReadFalseAndEmpty)
{
    EXPECT_FALSE(silk::GetModuleOptionBool(silk::kOptionCodeGutter));
    // Key 7 was never set, so it reads as the empty string.
    EXPECT_EQ(silk::GetModuleOptionString(7), "");
    silk::SetModuleOptionString(silk::kOptionFormulaResourceDir, "/opt/res");
    EXPECT_EQ(silk::GetModuleOptionString(silk::kOptionFormulaResourceDir), "/opt/res");
    // Setting a string option leaves an unrelated bool option false.
    EXPECT_FALSE(silk::GetModuleOptionBool(silk::kOptionCodeGutter));
}

TEST(MString, ChineseCharRange)
{
    // The accepted range is 0x4E00 through 0x9FA5 inclusive; the code points just outside each end
    // are rejected.
    EXPECT_FALSE(MString::isChineseChar(QChar(0x4DFF)));
    EXPECT_TRUE(MString::isChineseChar(QChar(0x4E00)));
    EXPECT_TRUE(MString::isChineseChar(QChar(0x9FA5)));
    EXPECT_FALSE(MString::isChineseChar(QChar(0x9FA6)));
    EXPECT_FALSE(MString::isChineseChar(QChar('a')));
}

TEST(MString, ChineseOrAlnum)
{
    const struct
    {
        const char *text;
        bool expected;
    } cases[] = {
        { "", false },
        { "abcXYZ019", true },
        { "笔记2024", true },
        { "a b", false },
        { "a_b", false },
        { "café", false },
        { "Ａ", false },
        { "。", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(MString::isChineseOrAlnum(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(MString, ParseJson)
{
    nlohmann::json out;
    EXPECT_TRUE(MString::parseJson(QStringLiteral("{\"name\": \"笔记\", \"n\": [1, 2]}"), out));
    EXPECT_EQ(out["name"], "笔记");
    EXPECT_EQ(out["n"][1], 2);
}

TEST(MString, ParseJsonErrorIsReportedAndLeavesTheOutput)
{
    pennaro::test::LogCapture capture;
    nlohmann::json out = { { "kept", true } };
    for (const char *bad : { "{\"a\": ", "", "[1,]", "{} trailing" })
        EXPECT_FALSE(MString::parseJson(bad, out)) << bad;
    // A failed parse leaves the previous contents of `out` untouched.
    EXPECT_EQ(out, nlohmann::json({ { "kept", true } }));
    EXPECT_EQ(capture.count("[MString][parseJson] json parse error:"), 4);
}

TEST(MString, TrimKeepsIdeographicSpace)
{
    const QChar ideo(0x3000);
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        { "  abc \t\n", "abc" },
        { QString(ideo) + "  text  ", QString(ideo) + "  text" },
        { "x  " + QString(ideo) + " ", "x  " + QString(ideo) },
        { " \t\n ", " \t\n " },
        { QString(ideo), QString(ideo) },
        { " " + QString(ideo) + " ", QString(ideo) },
        { "", "" },
    };
    for (const auto &c : cases) {
        QString text = c.in;
        MString::trimKeepIdeographicSpace(text);
        EXPECT_EQ(text, c.out) << c.in.toStdString();
    }
}

TEST(SystemInfo, ReportsInOrder)
{
    pennaro::test::LogCapture capture;
    LogSystemInfo();
    const char *expected[] = {
        "Current dir:",
        "Use OpenGL:",
        "swap interval:",
        "OpenGL version: ",
        "OpenGL stencil buffer size:",
        "OpenGL stereo buffering:",
        "OpenGL version: QPair(",
        "QSslSocket::sslLibraryBuildVersionString():",
        "QSslSocket::sslLibraryVersionString():",
        "QSslSocket::supportsSsl():",
        "Screen logicalDotsPerInch:",
    };
    const QStringList lines = capture.lines();
    // Exactly eleven lines must be logged, each starting with its prefix in this order.
    ASSERT_EQ(lines.size(), int(std::size(expected)));
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(expected[i])) << lines[i].toStdString();
    // The fourth line must hold only a major.minor version number after the prefix.
    EXPECT_TRUE(lines[3].contains(QRegularExpression(R"(^OpenGL version: \d+\.\d+$)")));
}
