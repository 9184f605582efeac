#include "plainstate.h"

#include "luaprotect_p.h"
#include "scriptextention.h"
#include "scriptlibraries.h"

#include <gtest/gtest.h>

namespace silk::test {

PlainScriptState::PlainScriptState()
    : L(luaL_newstate())
{
    *static_cast<ScriptExtention **>(lua_getextraspace(L)) = nullptr;
    const std::vector<ScriptLibrary> libraries = BuiltinScriptLibraries();
    QString error;
    const bool opened = script::ProtectedCall(
        L,
        [&libraries](lua_State *L) {
            OpenScriptLibraries(L, libraries);
            return 0;
        },
        &error);
    EXPECT_TRUE(opened) << error.toStdString();
}

PlainScriptState::~PlainScriptState()
{
    lua_close(L);
}

QString PlainScriptState::run(const char *chunk)
{
    QString error;
    if (luaL_dostring(L, chunk) != LUA_OK)
        error = script::ErrorText(L, -1);
    lua_settop(L, 0);
    return error;
}

QString PlainScriptState::eval(const char *chunk)
{
    QString result;
    if (luaL_dostring(L, chunk) != LUA_OK) {
        result = QStringLiteral("error: ") + script::ErrorText(L, -1);
    } else {
        size_t length = 0;
        const char *text = luaL_tolstring(L, 1, &length);
        result = QString::fromUtf8(text, static_cast<int>(length));
    }
    lua_settop(L, 0);
    return result;
}

} // namespace silk::test
