#pragma once

// This file is not part of the script library's API: the `qt` functions
// whose work runs on the UI thread (qtuicalls.cpp), for the library's table
// in qtlibrary.cpp.

#include <lua.hpp>

namespace silk::script::qt {

int CreateQmlWindow(lua_State *L);
int SetThemeProperty(lua_State *L);
int GetThemeProperty(lua_State *L);
int GetThemeName(lua_State *L);
int PixelRatio(lua_State *L);
int GetMousePosition(lua_State *L);
int ReadDirPath(lua_State *L);
int CreateTask(lua_State *L);
int RemoveTask(lua_State *L);
int SetTaskProgress(lua_State *L);
int SetTaskName(lua_State *L);
int SetTaskDesc(lua_State *L);
int IsYoudao(lua_State *L);
int IsVersionIgnored(lua_State *L);

} // namespace silk::script::qt
