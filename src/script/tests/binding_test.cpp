// The binding layer as scripts meet it: argument checks that name the
// method, calls on freed objects, numbers as floats and module tables.
#include "plainstate.h"
#include "scriptlibraries.h"

#include <gtest/gtest.h>

namespace silk::test {
namespace {

TEST(ScriptBinding, WrongArgumentsAndFreedObjectsRaiseErrorsNamingTheMethod)
{
    // Each row pairs a chunk with a substring of the error it must raise. With the colon syntax,
    // self counts as argument #1, so HtmlParser:Parse({}) reports argument #2. Any argument past
    // the expected ones, even nil, is rejected as 'no value expected'.
    const struct
    {
        const char *chunk;
        const char *error;
    } cases[] = {
        // Wrong types.
        { "HtmlParser:Parse({})", "bad argument #2 to 'Parse' (string expected, got table)" },
        { "HtmlParser.Parse('<p>')", "bad argument #1 to 'Parse' (HtmlParser expected, got string)" },
        { "HtmlParser.Parse({}, '<p>')", "bad argument #1 to 'Parse' (HtmlParser expected, got table)" },
        { "local r = HtmlParser:Parse('<p>'); r:GetAttr(1, 2)",
            "bad argument #3 to 'GetAttr' (no value expected, got number)" },
        { "local r = HtmlParser:Parse('<p>'); r:GetAttr(nil)",
            "bad argument #2 to 'GetAttr' (string expected, got nil)" },
        { "local r = HtmlParser:Parse('<p>'); r:GetChild('x')",
            "bad argument #2 to 'GetChild' (number expected, got string)" },
        { "local r = HtmlParser:Parse('<p>'); r.GetTag(HtmlParser)",
            "bad argument #1 to 'GetTag' (HtmlNode expected, got table)" },
        { "local r = HtmlParser:Parse('<p>'); r.GetTag()",
            "bad argument #1 to 'GetTag' (HtmlNode expected, got no value)" },
        { "local r = HtmlParser:Parse('<p>'); HtmlNode.GetTag(io.stdout)",
            "bad argument #1 to 'GetTag' (HtmlNode expected, got FILE*)" },
        // Extra arguments.
        { "HtmlParser:Parse('<p>', 1)", "bad argument #3 to 'Parse' (no value expected, got number)" },
        { "local r = HtmlParser:Parse('<p>'); r:GetChildrenCount(nil)",
            "bad argument #2 to 'GetChildrenCount' (no value expected, got nil)" },
        { "local r = HtmlParser:Parse('<p>'); r:Destroy(true)",
            "bad argument #2 to 'Destroy' (no value expected, got boolean)" },
        // Calls after Destroy, on the root and on nodes taken before it.
        { "local r = HtmlParser:Parse('<p>'); r:Destroy(); r:GetTag()",
            "invalid 'self' in function 'GetTag'" },
        { "local r = HtmlParser:Parse('<p>'); r:Destroy(); r:Destroy()",
            "invalid 'self' in function 'Destroy'" },
        { "local r = HtmlParser:Parse('<p>'); local h = r:GetChild(0); r:Destroy(); h:GetCleanText()",
            "invalid 'self' in function 'GetCleanText'" },
        { "local r = HtmlParser:Parse('<p>'); local h = r:GetChild(0); r:Destroy(); h:GetChild(0)",
            "invalid 'self' in function 'GetChild'" },
        // A timer's method on something else.
        { "UVTimer.Stop(HtmlParser:Parse('<p>'))",
            "bad argument #1 to 'Stop' (UVTimer expected, got HtmlNode)" },
    };
    // One state serves every row, and the chunks keep their objects in locals. On failure the
    // chunk is run a second time only to print the error it actually gave.
    PlainScriptState state;
    for (const auto &row : cases)
        EXPECT_TRUE(state.run(row.chunk).contains(QLatin1String(row.error)))
            << row.chunk << "\n  gave: " << state.run(row.chunk).toStdString();
}

TEST(ScriptBinding, NumbersReachScriptsAsFloats)
{
    PlainScriptState state;
    // The first child's second child, named body here, holds the two paragraphs. Its count comes
    // back as the float 2.0, not the integer 2.
    EXPECT_EQ(state.eval("local r = HtmlParser:Parse('<p>a</p><p>b</p>');"
                         "local body = r:GetChild(0):GetChild(1);"
                         "return math.type(body:GetChildrenCount()) .. ' ' .. body:GetChildrenCount()"),
        "float 2.0");
    // Node types arrive as floats, like the counts above.
    EXPECT_EQ(state.eval("return math.type(HtmlParser:Parse('<p>'):GetNodeType())"), "float");
}

TEST(ScriptBinding, ModulesAreTheirGlobalTables)
{
    PlainScriptState state;
    // Each module must be both the value require returns and the global of the same name, and that
    // value must be a table.
    for (const char *name : { "qt", "qml_helper", "http", "note", "document", "bh", "timer",
             "sha256", "system" }) {
        const QString chunk = QStringLiteral("return require '%1' == %1 and type(%1) == 'table'").arg(name);
        EXPECT_EQ(state.eval(chunk.toUtf8().constData()), "true") << name;
    }
    // The HtmlParser global is the __index of the registry metatable of that name, so instances
    // find their methods in the class table.
    EXPECT_EQ(state.eval("return HtmlParser == debug.getregistry().HtmlParser.__index"), "true");
    EXPECT_EQ(state.eval("return type(qt.createTimer)"), "function");
}

TEST(ScriptBinding, ALibraryReusesTheModuleTableAScriptMadeFirst)
{
    PlainScriptState state;
    // This sets up a script-made module table with no global, so registration must adopt that
    // table rather than replace it.
    ASSERT_EQ(state.run("package.loaded.qt = { mine = 1 }"), "");
    ASSERT_EQ(state.run("qt = nil"), "");
    // Registering again through lua_pcall turns any raised error into a status instead of
    // unwinding the test.
    lua_pushcfunction(state.L, &RegisterScriptLibraries);
    EXPECT_EQ(lua_pcall(state.L, 0, 0, 0), LUA_OK);
    // The script's field survives, the library's functions are added to the same table, and the
    // global points at it again.
    EXPECT_EQ(state.eval("return qt.mine == 1 and qt == package.loaded.qt and type(qt.createTimer)"),
        "function");
}

} // namespace
} // namespace silk::test
