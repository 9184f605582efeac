#pragma once

// This file is not part of the script library's API: how the UI libraries
// (`note`, `document`, `qt`) read their arguments. None of these raises
// except TextArg (memory, when it converts a number in place); read every
// argument before making C++ objects that need destruction.

#include "uicall.h"

#include <lua.hpp>

#include <QString>

#include <cstddef>
#include <cstdint>

namespace silk::script {

// A Lua number with an exact integer value; anything else (a fraction, a
// string, even "3", nil) reads as 0.
lua_Integer IntegerArg(lua_State *L, int index);
// The same stored as a 32-bit int (the low bits, as C converts).
inline int Int32Arg(lua_State *L, int index)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(IntegerArg(L, index)));
}
// A Lua number truncated towards zero (12.9 gives 12); anything else, and a
// number outside the 64-bit range, reads as 0.
qint64 TruncatedArg(lua_State *L, int index);
// A Lua number as a double; anything else reads as 0.
double NumberArg(lua_State *L, int index);
// A string (or a number, converted in place) as its bytes; anything else
// reads as "" with length 0. May raise (memory).
const char *TextArg(lua_State *L, int index, std::size_t *length);
// The bytes TextArg gave, as UTF-8 text.
inline QString TextOf(const char *bytes, std::size_t length)
{
    return QString::fromUtf8(bytes, static_cast<int>(length));
}

// The whole of a direct function of one text (argument 1) whose results
// `answer` makes; the text is released before they are pushed (which may
// raise). Use as `return AnswerText(L, &Answer);`.
int AnswerText(lua_State *L, CompletionPush (*answer)(const QString &text));

} // namespace silk::script
