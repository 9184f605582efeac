/*
 * Builds the libraries of each extension state. One loop opens each entry of a list: a named entry
 * becomes a module through luaL_requiref, and an unnamed entry has its open function called as a
 * Lua function with no results. RegisterScriptLibraries and OpenScriptClasses are the built-in
 * unnamed entries.
 */
#include "scriptlibraries.h"

#include "functionrefs.h"
#include "luabinding.h"
#include "qmlobject.h"
#include "scriptlibraries_p.h"

namespace silk {

std::vector<ScriptLibrary> BuiltinScriptLibraries()
{
    return {
        { "timer", &script::OpenTimerLibrary },
        { "sha256", &script::OpenSha256Library },
        { "system", &script::OpenSystemLibrary },
        { QByteArray(), &RegisterScriptLibraries },
        { QByteArray(), &OpenScriptClasses },
    };
}

namespace {

// The count hook is how the program stops a runaway extension (see
// scriptextention.cpp): a script that replaced or cleared it could never be
// stopped. Scripts keep the rest of the debug library.
void RemoveHookFunctions(lua_State *L)
{
    // lua_getglobal always pushes a value, so the single pop below balances both branches. When
    // debug is not a table, nothing is changed.
    if (lua_getglobal(L, LUA_DBLIBNAME) == LUA_TTABLE) {
        lua_pushnil(L);
        lua_setfield(L, -2, "sethook");
        lua_pushnil(L);
        lua_setfield(L, -2, "gethook");
    }
    lua_pop(L, 1);
}

} // namespace

void OpenScriptLibraries(lua_State *L, const std::vector<ScriptLibrary> &libraries)
{
    // The standard libraries come first, so the debug table exists before its hook functions are
    // removed and before the listed libraries open.
    luaL_openlibs(L);
    RemoveHookFunctions(L);
    OpenFunctionRefTables(L);
    for (const ScriptLibrary &library : libraries) {
        if (library.name.isEmpty()) {
            lua_pushcfunction(L, library.open);
            // The call is unprotected, so an error raised by the open function propagates to the
            // caller.
            lua_call(L, 0, 0);
            continue;
        }
        // The last argument, 1, also stores the module as a global; the table that luaL_requiref
        // leaves on the stack is popped.
        luaL_requiref(L, library.name.constData(), library.open, 1);
        lua_pop(L, 1);
    }
}

int RegisterScriptLibraries(lua_State *L)
{
    static const struct
    {
        const char *name;
        const luaL_Reg *functions;
    } libraries[] = {
        { "qt", script::kQtFunctions },
        { "qml_helper", script::kQmlHelperFunctions },
        { "http", script::kHttpFunctions },
        { "note", script::kNoteFunctions },
        { "document", script::kDocumentFunctions },
        { "bh", script::kBhFunctions },
    };
    for (const auto &library : libraries) {
        // The one value OpenLib leaves is popped, so every iteration starts at the same stack
        // level.
        script::OpenLib(L, library.name, library.functions);
        lua_pop(L, 1);
    }
    return 0;
}

int OpenScriptClasses(lua_State *L)
{
    script::DeclareUVTimerClass(L);
    script::DeclareQmlObjectClass(L);
    script::DeclareBaseTextEditClass(L);
    script::DeclareHtmlClasses(L);
    return 0;
}

} // namespace silk
