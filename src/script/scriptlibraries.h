#pragma once

#include "extensionthread.h"

#include <lua.hpp>

#include <vector>

namespace silk {

// The libraries and classes every extension state gets after Lua's standard
// libraries and the function reference table, in this order: the modules
// `timer`, `sha256` and `system`; the six UI libraries (see
// RegisterScriptLibraries); the classes UVTimer, QmlObject, BaseTextEdit,
// HtmlParser and HtmlNode, in this order. The script system opens them
// before any library added with ScriptSystem::addLibrary.
std::vector<ScriptLibrary> BuiltinScriptLibraries();

// Opens Lua's standard libraries, the function reference table and then
// `libraries` in order (see ScriptLibrary). Raises Lua errors (memory): call
// it under protection.
void OpenScriptLibraries(lua_State *L, const std::vector<ScriptLibrary> &libraries);

// Registers `qt`, `qml_helper`, `http`, `note`, `document` and `bh`, in this
// order, each as a module table that is also a global (an existing
// package.loaded entry or global table is reused). Returns 0. Raises Lua
// errors (memory): call it as a Lua function.
int RegisterScriptLibraries(lua_State *L);

// Declares the object classes, in the order above. Returns 0; raises as
// RegisterScriptLibraries does.
int OpenScriptClasses(lua_State *L);

} // namespace silk
