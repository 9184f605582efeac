#pragma once

#include <lua.hpp>

// Lua functions kept by C++ under integer ids, so that a handler (a timer's,
// a completion's) can be called later by its id. Each state keeps its
// functions in the registry table "toluafix_refid_function_mapping", id to
// function. Ids come from one process-wide counter starting at 1 and are
// never reused, not even across states; 0 means "not a function". Stored
// functions are never released.
//
// Like the Lua API functions they build on, these may raise Lua errors
// (memory); call them from inside a Lua call or under protection. Only the
// thread that runs the state may call them.
namespace silk {

constexpr const char *kFunctionRefTable = "toluafix_refid_function_mapping";

// Creates the state's reference table; an existing one is kept.
void OpenFunctionRefTables(lua_State *L);

// Stores the value at `index` and returns its new id; returns 0 and stores
// nothing when the value is not a function. A script may have removed the
// table through debug.getregistry(): a new one is made.
int RefFunction(lua_State *L, int index);

// Pushes the function stored under `refId`, or nil when there is none.
// Returns false (and pushes nil) when the state has no reference table.
bool PushFunctionByRefId(lua_State *L, int refId);

} // namespace silk
