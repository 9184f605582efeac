/*
 * Reads Lua arguments into C++ values without raising, except where TextArg converts a number to a
 * string in place. Each reader checks the slot's Lua type first and gives a fixed default (0, 0.0
 * or an empty string) for anything else. AnswerText joins TextArg to a function that turns one
 * text into results.
 */
#include "scriptargs_p.h"

namespace silk::script {

lua_Integer IntegerArg(lua_State *L, int index)
{
    if (lua_type(L, index) != LUA_TNUMBER)
        return 0;
    int exact = 0;
    const lua_Integer value = lua_tointegerx(L, index, &exact);
    return exact ? value : 0;
}

qint64 TruncatedArg(lua_State *L, int index)
{
    if (lua_type(L, index) != LUA_TNUMBER)
        return 0;
    if (lua_isinteger(L, index))
        return static_cast<qint64>(lua_tointeger(L, index));
    const double value = lua_tonumber(L, index);
    // The bounds lie just inside the qint64 range (about ±9.22e18), so the cast cannot overflow;
    // NaN fails both tests and reads as 0.
    if (!(value > -9.2e18 && value < 9.2e18))
        return 0;
    return static_cast<qint64>(value);
}

double NumberArg(lua_State *L, int index)
{
    return lua_type(L, index) == LUA_TNUMBER ? static_cast<double>(lua_tonumber(L, index)) : 0.0;
}

const char *TextArg(lua_State *L, int index, std::size_t *length)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        *length = 0;
        return "";
    }
    return lua_tolstring(L, index, length);
}

int AnswerText(lua_State *L, CompletionPush (*answer)(const QString &text))
{
    std::size_t length = 0;
    const char *text = TextArg(L, 1, &length);
    CompletionPush result;
    {
        result = answer(TextOf(text, length));
    }
    return ReturnResults(L, std::move(result));
}

} // namespace silk::script
