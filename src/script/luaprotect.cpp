#include "luaprotect_p.h"

#include <cstdlib>

namespace silk::script {

namespace {

// Argument 1: the error value. Needs memory, and a metamethod may run, so it
// is only ever called under lua_pcall.
int DescribeError(lua_State *L)
{
    if (lua_type(L, 1) == LUA_TNUMBER) {
        luaL_tolstring(L, 1, nullptr);
        return 1;
    }
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
        return 1;
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    return 1;
}

} // namespace

QString ErrorText(lua_State *L, int index)
{
    index = lua_absindex(L, index);
    size_t length = 0;
    if (lua_type(L, index) == LUA_TSTRING) {
        const char *text = lua_tolstring(L, index, &length);
        return QString::fromUtf8(text, static_cast<int>(length));
    }
    // The type's name is a constant: the answer when even the description
    // fails.
    const QString fallback = QStringLiteral("(error object is a %1 value)")
                                 .arg(QString::fromLatin1(luaL_typename(L, index)));
    if (!lua_checkstack(L, 2))
        return fallback;
    lua_pushcfunction(L, DescribeError);
    lua_pushvalue(L, index);
    QString result = fallback;
    if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_type(L, -1) == LUA_TSTRING) {
        const char *text = lua_tolstring(L, -1, &length);
        result = QString::fromUtf8(text, static_cast<int>(length));
    }
    lua_pop(L, 1);
    return result;
}

void *CappedAllocator::Allocate(void *ud, void *ptr, std::size_t osize, std::size_t nsize)
{
    auto *self = static_cast<CappedAllocator *>(ud);
    // Without a block, `osize` names the kind of object, not a size.
    const std::size_t old_size = ptr ? osize : 0;
    if (nsize == 0) {
        std::free(ptr);
        self->used_ -= old_size;
        return nullptr;
    }
    if (nsize > old_size && nsize - old_size > self->limit_ - self->used_)
        return nullptr;
    void *block = std::realloc(ptr, nsize);
    if (!block)
        return nullptr;
    self->used_ = self->used_ - old_size + nsize;
    return block;
}

} // namespace silk::script
