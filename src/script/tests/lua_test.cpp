/*
 * Runs the linked Lua on a fresh state with its standard libraries: a script using floor division
 * and utf8 must give the expected values and version, and a raised error must come back as a
 * status and message.
 */
#include <string>

#include <lua.hpp>

#include <gtest/gtest.h>

namespace {

struct LuaState
{
    LuaState()
        : L(luaL_newstate())
    {
        luaL_openlibs(L);
    }
    ~LuaState() { lua_close(L); }
    lua_State *L;
};

} // namespace

TEST(Lua, RunsA53ScriptWithIntegerDivisionAndUtf8)
{
    LuaState lua;
    const char *script = "local t = {} for i = 1, 10 do t[#t + 1] = i // 3 end\n"
                         "return table.concat(t, ','), utf8.len('中文'), _VERSION";
    ASSERT_EQ(luaL_dostring(lua.L, script), LUA_OK) << lua_tostring(lua.L, -1);
    // i // 3 for i = 1..10 gives 0,0,1,1,1,2,2,2,3,3.
    EXPECT_STREQ(lua_tostring(lua.L, -3), "0,0,1,1,1,2,2,2,3,3");
    // utf8.len counts code points: 2.
    EXPECT_EQ(lua_tointeger(lua.L, -2), 2);
    EXPECT_STREQ(lua_tostring(lua.L, -1), "Lua 5.3");
}

TEST(Lua, ErrorsComeBackAsMessagesNotCrashes)
{
    LuaState lua;
    EXPECT_NE(luaL_dostring(lua.L, "error('boom')"), LUA_OK);
    EXPECT_NE(std::string(lua_tostring(lua.L, -1)).find("boom"), std::string::npos);
}
