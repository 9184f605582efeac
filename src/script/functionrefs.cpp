#include "functionrefs.h"

#include <atomic>
#include <climits>

namespace silk {

namespace {

std::atomic<long long> g_last_function_ref { 0 };

// Pushes the state's reference table, making it first when `create` is set;
// pushes nil and returns false when it is missing and not made.
bool PushRefTable(lua_State *L, bool create)
{
    if (lua_getfield(L, LUA_REGISTRYINDEX, kFunctionRefTable) == LUA_TTABLE)
        return true;
    lua_pop(L, 1);
    if (!create) {
        lua_pushnil(L);
        return false;
    }
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kFunctionRefTable);
    return true;
}

} // namespace

void OpenFunctionRefTables(lua_State *L)
{
    PushRefTable(L, true);
    lua_pop(L, 1);
}

int RefFunction(lua_State *L, int index)
{
    if (!lua_isfunction(L, index))
        return 0;
    index = lua_absindex(L, index);
    const long long id = ++g_last_function_ref;
    if (id > INT_MAX)
        luaL_error(L, "function reference ids are exhausted");
    PushRefTable(L, true);
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, id);
    lua_pop(L, 1);
    return static_cast<int>(id);
}

bool PushFunctionByRefId(lua_State *L, int refId)
{
    if (!PushRefTable(L, false))
        return false;
    lua_rawgeti(L, -1, refId);
    lua_remove(L, -2);
    return true;
}

} // namespace silk
