#pragma once

// This file is not part of the script library's API: it is included only
// inside src/script.

#include <lua.hpp>

#include <QString>

#include <cstddef>
#include <type_traits>

namespace silk::script {

namespace detail {

template <typename Fn>
int Trampoline(lua_State *L)
{
    Fn *fn = static_cast<Fn *>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    return (*fn)(L);
}

} // namespace detail

// The text of the error value at `index`: a string as it is; otherwise what
// its __tostring metamethod gives, a number's usual form, or "(error object
// is a <type> value)". Never raises, whatever the value holds.
QString ErrorText(lua_State *L, int index);

// Runs `fn(L)` as a Lua C function under lua_pcall, so that whatever it
// raises (a failed allocation, a raising metamethod, an error from a
// collector that a step of the garbage collector ran) comes back here
// instead of reaching Lua's panic handler, which aborts the process.
//
// The `nargs` values on top of the stack are its arguments (1 to nargs) and
// are consumed. `fn` returns its number of results, as a C function does;
// `nresults` of them are left on the stack on success. On failure nothing is
// left, the error text goes to *error (when given), and the result is false.
//
// REQUIRES: `fn` runs between Lua's setjmp and longjmp, so it holds no C++
// object with a destructor (prepare strings before the call and capture them
// by reference) and throws nothing.
template <typename Fn>
bool ProtectedCall(
    lua_State *L, Fn &&fn, QString *error = nullptr, int nresults = 0, int nargs = 0)
{
    using F = std::remove_cv_t<std::remove_reference_t<Fn>>;
    if (!lua_checkstack(L, 2)) {
        lua_pop(L, nargs);
        if (error)
            *error = QStringLiteral("stack overflow");
        return false;
    }
    lua_pushcfunction(L, &detail::Trampoline<F>);
    lua_pushlightuserdata(L, const_cast<F *>(&fn));
    lua_rotate(L, -(nargs + 2), 2);
    if (lua_pcall(L, nargs + 1, nresults, 0) == LUA_OK)
        return true;
    if (error)
        *error = ErrorText(L, -1);
    lua_pop(L, 1);
    return false;
}

// A Lua allocator that refuses to let one state's memory grow past a limit,
// so that a runaway script gets Lua's "not enough memory" error instead of
// the whole program being killed for want of memory. Shrinking and freeing
// always succeed, as Lua requires. Used by the one thread that runs the state.
class CappedAllocator
{
public:
    explicit CappedAllocator(std::size_t limit)
        : limit_(limit)
    {
    }

    // The lua_Alloc function; `ud` is the CappedAllocator.
    static void *Allocate(void *ud, void *ptr, std::size_t osize, std::size_t nsize);

    std::size_t used() const { return used_; }

private:
    const std::size_t limit_;
    std::size_t used_ = 0;
};

} // namespace silk::script
