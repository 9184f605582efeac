/*
 * Implements the binding helpers: OpenLib makes a table both package.loaded[name] and a global,
 * and DeclareClass reuses it to make a class's method table the __index of its named metatable.
 * PushBox, CheckBox and CheckSelf create and read the one-pointer userdata of a class. Every
 * argument check ends in RaiseArgumentError, which names the value's class through TypeNameOf.
 * TryPushString creates a string inside lua_pcall through PushStringProtected, so a memory error
 * comes back as a result.
 */
#include "luabinding.h"

namespace silk::script {

namespace {

// The class name of a box, else Lua's name of the value's type.
const char *TypeNameOf(lua_State *L, int index)
{
    // luaL_getmetafield pushes nothing when the field is absent, so only the other branch pops.
    const int type = luaL_getmetafield(L, index, "__name");
    if (type == LUA_TNIL)
        return luaL_typename(L, index);
    // The metatable keeps the name alive once it is popped.
    const char *name = type == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    lua_pop(L, 1);
    return name ? name : luaL_typename(L, index);
}

int PushStringProtected(lua_State *L)
{
    // Called only through TryPushString: argument 1 is the light userdata with the bytes, argument
    // 2 the length.
    const char *bytes = static_cast<const char *>(lua_touserdata(L, 1));
    const auto length = static_cast<std::size_t>(lua_tointeger(L, 2));
    lua_pushlstring(L, bytes, length);
    return 1;
}

} // namespace

void OpenLib(lua_State *L, const char *name, const luaL_Reg *functions)
{
    // Stack: [loaded]; after the lookups [loaded, t], where t is the existing table or a new one.
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    if (lua_getfield(L, -1, name) != LUA_TTABLE) {
        lua_pop(L, 1);
        if (lua_getglobal(L, name) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
        }
    }
    lua_pushvalue(L, -1);
    // Sets package.loaded[name] = t and drops the loaded table, leaving [t]; the global gets t too
    // and t stays on top for the caller.
    lua_setfield(L, -3, name);
    lua_remove(L, -2);
    lua_pushvalue(L, -1);
    lua_setglobal(L, name);
    if (functions)
        luaL_setfuncs(L, functions, 0);
}

void DeclareClass(lua_State *L, const char *name, const luaL_Reg *methods, lua_CFunction collector)
{
    // Pushes the named metatable, new or already registered; OpenLib pushes the method table,
    // which the setfield makes __index and pops, so only the metatable is left to pop at the end.
    luaL_newmetatable(L, name);
    OpenLib(L, name, methods);
    lua_setfield(L, -2, "__index");
    if (collector) {
        lua_pushcfunction(L, collector);
        lua_setfield(L, -2, "__gc");
    }
    lua_pop(L, 1);
}

void **PushBox(lua_State *L, const char *name, void *object)
{
    auto **box = static_cast<void **>(lua_newuserdata(L, sizeof(void *)));
    *box = nullptr;
    luaL_setmetatable(L, name);
    *box = object;
    return box;
}

void **CheckBox(lua_State *L, int index, const char *name, const char *method)
{
    // luaL_testudata gives null for any value that is not userdata with this exact metatable.
    auto **box = static_cast<void **>(luaL_testudata(L, index, name));
    if (!box)
        RaiseArgumentError(L, index, method, name);
    return box;
}

void *CheckSelf(lua_State *L, const char *name, const char *method)
{
    // A wrong value raises the argument error; a box of the right class that was nulled raises
    // invalid self.
    void *object = *CheckBox(L, 1, name, method);
    if (!object)
        RaiseInvalidSelf(L, method);
    return object;
}

void RaiseInvalidSelf(lua_State *L, const char *method)
{
    luaL_error(L, "invalid 'self' in function '%s'", method);
    std::abort(); // luaL_error does not return
}

void CheckClassTable(lua_State *L, const char *name, const char *method)
{
    bool isClass = false;
    if (lua_type(L, 1) == LUA_TTABLE) {
        // luaL_getmetatable pushes nil when no class of that name exists, so the pop below runs
        // either way.
        if (luaL_getmetatable(L, name) == LUA_TTABLE) {
            lua_getfield(L, -1, "__index");
            // Only the exact table that is the metatable's __index passes; another table with the
            // same contents does not.
            isClass = lua_rawequal(L, 1, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    if (!isClass)
        RaiseArgumentError(L, 1, method, name);
}

const char *CheckString(lua_State *L, int index, const char *method, std::size_t *length)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        RaiseArgumentError(L, index, method, "string");
    // For a number, lua_tolstring converts the stack value itself into a string.
    return lua_tolstring(L, index, length);
}

double CheckNumber(lua_State *L, int index, const char *method)
{
    // Numeric strings are refused, unlike luaL_checknumber.
    if (lua_type(L, index) != LUA_TNUMBER)
        RaiseArgumentError(L, index, method, "number");
    return static_cast<double>(lua_tonumber(L, index));
}

void CheckNoMore(lua_State *L, int last, const char *method)
{
    // With last 2 and three values on the stack, argument #3 is reported with 'no value' expected.
    if (lua_gettop(L) > last)
        RaiseArgumentError(L, last + 1, method, "no value");
}

void RaiseArgumentError(lua_State *L, int index, const char *method, const char *expected)
{
    // luaL_error puts the position of the calling Lua code before the message.
    luaL_error(L, "bad argument #%d to '%s' (%s expected, got %s)", index, method, expected,
        TypeNameOf(L, index));
    std::abort(); // luaL_error does not return
}

bool TryPushString(lua_State *L, const char *bytes, std::size_t length)
{
    // A C function has LUA_MINSTACK free slots on entry: room for these three.
    lua_pushcfunction(L, &PushStringProtected);
    lua_pushlightuserdata(L, const_cast<char *>(bytes));
    lua_pushinteger(L, static_cast<lua_Integer>(length));
    // On success the string is left; on failure the error value takes its place, so the stack
    // grows by one either way.
    return lua_pcall(L, 2, 1, 0) == LUA_OK;
}

} // namespace silk::script
