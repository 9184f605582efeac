// Code formatting through the Artistic Style library, checked against
// Debian's astyle command with the same options.
#include "formatcode.h"
#include "logcapture.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Holds FormatCode's return value, the text it produced, and whether it handed back a buffer.
struct Formatted
{
    int result = -1;
    std::string text;
    bool hasBuffer = false;
};

Formatted format(const std::string &source)
{
    // out and length start at values FormatCode has to overwrite: an out left untouched would
    // count as a buffer.
    char *out = reinterpret_cast<char *>(1);
    int length = -1;
    Formatted formatted;
    formatted.result = FormatCode(source.c_str(), "/nonexistent/dir/tmp_test.cpp", &out, &length);
    formatted.hasBuffer = out != nullptr;
    if (out) {
        // length excludes the terminator, which is checked separately. The buffer is released with
        // std::free, so FormatCode must allocate it in a way free accepts.
        formatted.text.assign(out, size_t(length));
        EXPECT_EQ(out[length], '\0');
        std::free(out);
    } else {
        // When there is no buffer, the reported length must be 0.
        EXPECT_EQ(length, 0);
    }
    return formatted;
}

// What the astyle command makes of the source with the same options; the
// user's and the project's option files are ignored.
std::string astyleCommand(const std::string &source)
{
    QProcess process;
    // Mode c, Allman style, four-space indents and tab conversion. astyle reads the source from
    // stdin and writes the result to stdout.
    process.start("astyle",
        { "--options=none", "--project=none", "--mode=c", "--style=allman", "--indent=spaces=4",
            "--convert-tabs", "--quiet" });
    // If astyle cannot be started, a marker string that matches no formatted output is returned,
    // so the comparison fails.
    if (!process.waitForStarted())
        return "<astyle did not start>";
    process.write(source.data(), qint64(source.size()));
    process.closeWriteChannel();
    process.waitForFinished();
    return process.readAllStandardOutput().toStdString();
}

TEST(FormatCode, OneLineFunctionIsSpreadOverLinesIndentedWithSpaces)
{
    // The tab inside the body becomes spaces, as the last check confirms.
    const Formatted formatted = format("int add(int a, int b){\tint c = a + b; return c;}\n");
    ASSERT_EQ(formatted.result, 0);
    EXPECT_EQ(formatted.text, "int add(int a, int b)\n{\n    int c = a + b;\n    return c;\n}\n");
    EXPECT_EQ(formatted.text.find('\t'), std::string::npos);
}

TEST(FormatCode, MatchesTheAstyleCommandAndIsStable)
{
    const std::string sources[] = {
        "int main(){\n\tif(x){y();}\n\telse {z();}\n\treturn 0;}\n",
        "class A{public:A(){}\nvoid f()const{for(int i=0;i<3;++i){g(i);}}};\n",
        "namespace n{\nstruct S{int a;};\n/* kept */ // kept too\nint s(S v){switch(v.a){case 1:return 2;default:return 0;}}\n}\n",
        "#include <stdio.h>\n#define M(x) ((x)+1)\nint main(void)\n{\n\t\tprintf(\"%d\\n\", M(1));\n}\n",
        "void 函数(){ const char *s = \"中文 {\"; }\n",
    };
    for (const std::string &source : sources) {
        const Formatted once = format(source);
        ASSERT_EQ(once.result, 0) << source;
        EXPECT_EQ(once.text, astyleCommand(source)) << source;
        // Formatting already formatted output must leave it unchanged.
        const Formatted twice = format(once.text);
        EXPECT_EQ(twice.text, once.text) << source;
    }
}

TEST(FormatCode, SourceEndsAtItsFirstNul)
{
    // The string is 29 bytes: 19 for the first line, the NUL, then 9 for "int g(){}". The
    // length-taking constructor keeps the bytes after the NUL, but FormatCode receives a C string.
    const std::string withNul("int f(){return 1;}\n\0int g(){}", 29);
    EXPECT_EQ(format(withNul).text, format("int f(){return 1;}\n").text);
}

std::string repeated(const std::string &text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Whatever comes in, the call returns: either text or a failure. (Deep
// nesting costs the formatter quadratic time, so the cases stay shallow.)
TEST(FormatCode, BrokenInputNeverEndsTheProcess)
{
    std::string binary;
    // Byte 0 is left out because a NUL would end the source at that point.
    for (int i = 1; i < 256; ++i)
        binary += char(i);
    const std::string sources[] = {
        "int f() { { { if (x) {\n",
        "}}}} ) ) ] int g(;\n",
        binary + binary,
        std::string(2000, '{'),
        "int x = " + std::string(1 << 20, '1') + ";",
        repeated("if(x){y();} ", 90000),
        "\"unterminated string\n/* unterminated comment\n",
        "",
    };
    for (const std::string &source : sources) {
        const Formatted formatted = format(source);
        // Result 0 and a non-null buffer must always come together.
        EXPECT_TRUE((formatted.result == 0) == formatted.hasBuffer) << source.substr(0, 40);
    }
}

TEST(FormatCode, FailingAllocationGivesAFailureAndNoBuffer)
{
    pennaro::test::LogCapture log;
    // Every allocation fails. Passing nullptr afterwards restores the default allocator, which the
    // last check confirms.
    SetFormatCodeAllocatorForTesting([](unsigned long) -> char * { return nullptr; });
    const Formatted formatted = format("int f(){}\n");
    SetFormatCodeAllocatorForTesting(nullptr);
    EXPECT_NE(formatted.result, 0);
    EXPECT_FALSE(formatted.hasBuffer);
    // The failure is expected to be logged with the [FormatCode] tag.
    EXPECT_TRUE(log.contains("[FormatCode]"));
    EXPECT_EQ(format("int f(){}\n").result, 0);
}

} // namespace
