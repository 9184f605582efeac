// Calls into Lua from C++ on plain states: stored handlers, tracebacks, the
// protected call and the memory cap.
#include "functionrefs.h"
#include "logcapture.h"
#include "luaprotect_p.h"
#include "scriptextention.h"

#include <gtest/gtest.h>

namespace silk {
namespace {

using script::ErrorText;
using script::ProtectedCall;

struct PlainState
{
    // Each state has the standard libraries and the function reference tables, and it is closed
    // when the object goes.
    PlainState()
        : L(luaL_newstate())
    {
        luaL_openlibs(L);
        OpenFunctionRefTables(L);
    }
    ~PlainState() { lua_close(L); }

    // Runs the chunk, which returns a function, and stores that function.
    int Ref(const char *chunk)
    {
        // On success the returned function is at the top. After a chunk error the message is there
        // instead, and RefFunction gives 0. Clearing the stack lets every test start from index 1.
        EXPECT_EQ(luaL_dostring(L, chunk), LUA_OK) << lua_tostring(L, -1);
        const int id = RefFunction(L, -1);
        lua_settop(L, 0);
        return id;
    }

    lua_State *L;
};

TEST(RunLuaHandler, TurnsTheHandlersResultIntoAnInteger)
{
    // 7, '7' and 7.0 all hold the integer 7. 7.5 and '7.5' are not integral. 2^40 is
    // 1099511627776, which is past the int range. true gives 1, while false, a table, no result
    // and an error all give 0.
    const struct
    {
        const char *handler;
        int expected;
    } cases[] = {
        { "return function() return 7 end", 7 },
        { "return function() return '7' end", 7 },
        { "return function() return 7.0 end", 7 },
        { "return function() return 7.5 end", 0 },
        { "return function() return '7.5' end", 0 },
        { "return function() return 2^40 end", 0 },
        { "return function() return true end", 1 },
        { "return function() return false end", 0 },
        { "return function() return {} end", 0 },
        { "return function() end", 0 },
        { "return function() error('boom') end", 0 },
    };
    PlainState state;
    for (const auto &row : cases) {
        const int id = state.Ref(row.handler);
        EXPECT_EQ(ScriptExtention::RunLuaHandler(state.L, id, 0), row.expected) << row.handler;
        // The stack is empty after every row, whether the handler failed or not.
        EXPECT_EQ(lua_gettop(state.L), 0) << row.handler;
    }
}

TEST(RunLuaHandler, PassesTheArgumentsOnTopOfTheStack)
{
    PlainState state;
    // The arguments 1, 2 and 3 give 1*100 + 2*10 + 3 = 123.
    const int id = state.Ref("return function(a, b, c) return a * 100 + b * 10 + c end");
    lua_pushstring(state.L, "left alone");
    for (int value : { 1, 2, 3 })
        lua_pushinteger(state.L, value);
    EXPECT_EQ(ScriptExtention::RunLuaHandler(state.L, id, 3), 123);
    // The string pushed below the arguments is gone as well, so the call clears the whole stack,
    // not only its arguments.
    EXPECT_EQ(lua_gettop(state.L), 0);
}

TEST(RunLuaHandler, LogsAFailureWithItsTraceback)
{
    pennaro::test::LogCapture log;
    PlainState state;
    // Level 0 leaves the message without a position, so the logged line is exactly the prefix plus
    // the text.
    const int id = state.Ref("return function() error('handler failed', 0) end");
    EXPECT_EQ(ScriptExtention::RunLuaHandler(state.L, id, 0), 0);
    EXPECT_EQ(log.count("[lua][error] handler failed"), 1);
    EXPECT_EQ(log.lines().filter("stack traceback:").size(), 1);
}

TEST(RunLuaHandler, AnUnknownIdOrANonFunctionGivesZeroQuietly)
{
    pennaro::test::LogCapture log;
    PlainState state;
    lua_pushinteger(state.L, 5);
    // A non-function gets id 0.
    EXPECT_EQ(RefFunction(state.L, -1), 0);
    lua_pushinteger(state.L, 1);
    // An unknown id still consumes the argument and logs nothing.
    EXPECT_EQ(ScriptExtention::RunLuaHandler(state.L, 999999, 1), 0);
    EXPECT_EQ(lua_gettop(state.L), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(FunctionRefs, IdsStartAtOneAndAreSharedByAllStates)
{
    PlainState first;
    PlainState second;
    // Ids come from one counter for all states. A non-function gets 0 without using an id, so
    // print, a C function, gets 3.
    EXPECT_EQ(first.Ref("return function() return 1 end"), 1);
    EXPECT_EQ(second.Ref("return function() return 2 end"), 2);
    EXPECT_EQ(first.Ref("return 'not a function'"), 0);
    EXPECT_EQ(first.Ref("return print"), 3);
    // Id 1 was stored in the first state only, so the second state finds nothing under it.
    EXPECT_EQ(ScriptExtention::RunLuaHandler(second.L, 1, 0), 0);
    EXPECT_EQ(ScriptExtention::RunLuaHandler(first.L, 1, 0), 1);
}

TEST(PrintLuaTraceback, UsesTheScriptsTracebackAndFallsBackToLuas)
{
    pennaro::test::LogCapture log;
    PlainState state;
    ASSERT_EQ(luaL_dostring(state.L,
                  "debug.traceback = function(m, level) return 'custom:' .. m .. ':' .. level end"),
        LUA_OK);
    lua_pushstring(state.L, "message");
    // The script's traceback is called with the message and level 2, and its result is logged. The
    // original message is left on the stack, and the call returns 1.
    EXPECT_EQ(ScriptExtention::PrintLuaTraceback(state.L), 1);
    EXPECT_STREQ(lua_tostring(state.L, -1), "message");
    EXPECT_EQ(lua_gettop(state.L), 1);
    EXPECT_EQ(log.count("custom:message:2"), 1);

    // When the script's traceback raises or the debug table is gone, Lua's own traceback is
    // logged, still with the message first and one value left on the stack.
    for (const char *broken : { "debug.traceback = function() error('no') end", "debug = nil" }) {
        log.clear();
        ASSERT_EQ(luaL_dostring(state.L, broken), LUA_OK);
        ScriptExtention::PrintLuaTraceback(state.L);
        EXPECT_EQ(lua_gettop(state.L), 1);
        ASSERT_EQ(log.lines().size(), 1) << broken;
        EXPECT_TRUE(log.lines().first().startsWith("message\nstack traceback:")) << broken;
    }
}

TEST(ProtectedCall, ReturnsErrorsOfEveryKindAsText)
{
    PlainState state;
    ASSERT_EQ(luaL_dostring(state.L, R"(
        values = {
            setmetatable({}, { __tostring = function() return "described" end }),
            setmetatable({}, { __tostring = function() error("worse") end }),
            42, 4.5, nil, true,
        })"),
        LUA_OK);
    const struct
    {
        int index;
        const char *expected;
    } cases[] = {
        { 1, "described" },
        { 2, "(error object is a table value)" },
        { 3, "42" },
        { 4, "4.5" },
        { 5, "(error object is a nil value)" },
        { 6, "(error object is a boolean value)" },
    };
    for (const auto &row : cases) {
        QString error;
        const int index = row.index;
        EXPECT_FALSE(ProtectedCall(
            state.L,
            [index](lua_State *L) {
                lua_getglobal(L, "values");
                lua_rawgeti(L, -1, index);
                return lua_error(L);
            },
            &error));
        EXPECT_EQ(error, row.expected);
        // The error value is removed, leaving the stack empty.
        EXPECT_EQ(lua_gettop(state.L), 0);
    }
}

TEST(ProtectedCall, TakesArgumentsAndKeepsResults)
{
    PlainState state;
    lua_pushinteger(state.L, 20);
    lua_pushinteger(state.L, 22);
    ASSERT_TRUE(ProtectedCall(
        state.L,
        [](lua_State *L) {
            lua_pushinteger(L, lua_tointeger(L, 1) + lua_tointeger(L, 2));
            return 1;
        },
        nullptr, 1, 2));
    EXPECT_EQ(lua_gettop(state.L), 1);
    EXPECT_EQ(lua_tointeger(state.L, 1), 42);
}

TEST(CappedAllocator, AStatePastItsLimitGetsAnErrorNotAnAbort)
{
    // 1 << 20 is a cap of 1 MiB.
    script::CappedAllocator allocator(1 << 20);
    lua_State *L = lua_newstate(&script::CappedAllocator::Allocate, &allocator);
    ASSERT_TRUE(L);
    QString error;
    // Opening the libraries inside the protected call would report a failed allocation instead of
    // aborting.
    ASSERT_TRUE(ProtectedCall(L, [](lua_State *L) {
        luaL_openlibs(L);
        return 0;
    }));
    EXPECT_FALSE(ProtectedCall(
        L,
        [](lua_State *L) {
            // dostring leaves its error message on top, and lua_error raises it again, so
            // ProtectedCall returns it.
            luaL_dostring(L, "local t = {} for i = 1, 1e9 do t[i] = i end");
            return lua_error(L);
        },
        &error));
    EXPECT_EQ(error, "not enough memory");
    EXPECT_LE(allocator.used(), std::size_t(1) << 20);
    lua_close(L);
    // Closing the state returns every byte counted by the allocator.
    EXPECT_EQ(allocator.used(), 0u);
}

} // namespace
} // namespace silk
