#pragma once

// This file is not part of the script library's API: the open functions of
// the built-in libraries and classes, for scriptlibraries.cpp and the tests.

#include <lua.hpp>

#include <string>

namespace silk::script {

// Libraries opened as modules (luaL_requiref): each returns its table.
int OpenTimerLibrary(lua_State *L);
int OpenSha256Library(lua_State *L);
int OpenSystemLibrary(lua_State *L);

// Classes, declared in the order scripts have always seen them.
void DeclareUVTimerClass(lua_State *L);
void DeclareBaseTextEditClass(lua_State *L);
void DeclareHtmlClasses(lua_State *L);

// Writes the line at debug level to the log file only (never the Qt message
// log, the in-app list or "lua.log"), flushed at once. The line is an
// argument of the format, never the format: a "{}" in it is text.
void LogFileDebug(const std::string &line);

// qt.createTimer(unused, timeout, repeat, handler).
int QtCreateTimer(lua_State *L);

// The function tables of the six UI libraries, each ending with a null entry.
extern const luaL_Reg kQtFunctions[];
extern const luaL_Reg kQmlHelperFunctions[];
extern const luaL_Reg kHttpFunctions[];
extern const luaL_Reg kNoteFunctions[];
extern const luaL_Reg kDocumentFunctions[];
extern const luaL_Reg kBhFunctions[];

} // namespace silk::script
