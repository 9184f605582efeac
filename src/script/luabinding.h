#pragma once

// The small binding layer through which the script libraries and object
// classes reach Lua 5.3: module tables, classes, boxes around C++ objects and
// argument checks whose errors name the method.
//
// A class is a metatable registered under its name (so `__name` is the name,
// and Lua's messages say "HtmlNode" for its values) whose `__index` is the
// method table; the method table is also the global of that name, so that
// `HtmlParser:Parse(s)` calls a method on the class itself. Objects are
// boxes: full userdata holding one pointer. A method that frees what a box
// points at nulls the box, and every later call on it raises "invalid 'self'
// in function '<method>'" instead of touching freed memory.
//
// Every function here may raise Lua errors: call them inside Lua C functions
// (or under protection), on the thread that runs the state, and hold no C++
// object with a destructor across them.

#include <lua.hpp>

#include <cstddef>
#include <cstdlib>

namespace silk::script {

// Registers a library table as a module: the table is package.loaded[name]
// when that is a table, else the global `name` when that is a table, else a
// new one; it becomes both package.loaded[name] and the global `name`, and
// gets `functions` (luaL_setfuncs, no upvalues; may be null). The table is
// left on top of the stack.
void OpenLib(lua_State *L, const char *name, const luaL_Reg *functions);

// Declares the class `name` with its methods, and `collector` as `__gc` when
// given (null: Lua never frees what the boxes point at). Leaves the stack as
// it was.
void DeclareClass(
    lua_State *L, const char *name, const luaL_Reg *methods, lua_CFunction collector = nullptr);

// Pushes a new box of class `name` holding `object`. The box is made before
// it holds anything, so when the allocation raises, `object` is still the
// caller's; pass null and fill *PushBox(...) afterwards to allocate the
// object only once the box exists.
void **PushBox(lua_State *L, const char *name, void *object);

// The box of class `name` at `index`; raises the argument error of `method`
// when the value is not one.
void **CheckBox(lua_State *L, int index, const char *name, const char *method);

// The object in the `self` box (argument 1); raises "invalid 'self' in
// function '<method>'" when the box was nulled.
void *CheckSelf(lua_State *L, const char *name, const char *method);
template <typename T>
T *CheckSelf(lua_State *L, const char *name, const char *method)
{
    return static_cast<T *>(CheckSelf(L, name, method));
}

// Raises "invalid 'self' in function '<method>'".
[[noreturn]] void RaiseInvalidSelf(lua_State *L, const char *method);

// Argument 1 must be the class table of `name` (a call with the colon on
// the class: `HtmlParser:Parse(s)`).
void CheckClassTable(lua_State *L, const char *name, const char *method);

// Typed arguments. A number given for a string is accepted and converted, as
// Lua does; nothing else is.
const char *CheckString(lua_State *L, int index, const char *method, std::size_t *length = nullptr);
double CheckNumber(lua_State *L, int index, const char *method);
// No argument after `last`; raises the argument error of `method` otherwise.
void CheckNoMore(lua_State *L, int last, const char *method);

// Raises "bad argument #<index> to '<method>' (<expected> expected, got
// <type>)", with the class name of a box as its type.
[[noreturn]] void RaiseArgumentError(lua_State *L, int index, const char *method, const char *expected);

// Numbers are handed to scripts as floats (2.0, not 2), whatever they count.
inline void PushNumber(lua_State *L, double value)
{
    lua_pushnumber(L, static_cast<lua_Number>(value));
}

// Pushes the bytes as a string under protection. On failure (memory) the
// error value is on top instead and the result is false; the caller then
// releases its own C++ objects and raises it with lua_error.
bool TryPushString(lua_State *L, const char *bytes, std::size_t length);

} // namespace silk::script
