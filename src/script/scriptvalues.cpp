/*
 * Converts values between the Lua stack and Qt: LuaToVariant reads one slot into a QVariant,
 * PushVariant pushes one back, and PushRecord pushes a notebook, section or page as a table. Each
 * *Result function returns a CompletionPush closure that owns its value and, when run on a state,
 * pushes it and returns 1, the count of values pushed.
 */
#include "scriptvalues.h"

#include "luabinding.h"

namespace silk {

QVariant LuaToVariant(lua_State *L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        return QVariant(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
        // 3 becomes qlonglong 3, while 3.0 is a float in Lua and stays a double.
        if (lua_isinteger(L, index))
            return QVariant(static_cast<qlonglong>(lua_tointeger(L, index)));
        return QVariant(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
        size_t length = 0;
        // The explicit length keeps embedded NULs, so 't\0x' gives three characters.
        const char *text = lua_tolstring(L, index, &length);
        return QVariant(QString::fromUtf8(text, static_cast<int>(length)));
    }
    default:
        return QVariant(QString());
    }
}

void PushVariant(lua_State *L, const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::UnknownType:
        lua_pushnil(L);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
        // QVariant(3) therefore reaches scripts as 3.0. qlonglong is not listed here and falls
        // through to text.
        lua_pushnumber(L, value.toDouble());
        return;
    case QMetaType::Bool:
        lua_pushboolean(L, value.toBool());
        return;
    default:
        break;
    }
    bool pushed = false;
    {
        const QByteArray text = value.toString().toUtf8();
        pushed = script::TryPushString(L, text.constData(), static_cast<size_t>(text.size()));
    }
    if (!pushed)
        lua_error(L);
}

CompletionPush PushVariantResult(QVariant value)
{
    return [value = std::move(value)](lua_State *L) {
        PushVariant(L, value);
        return 1;
    };
}

CompletionPush IntegerResult(qint64 value)
{
    return [value](lua_State *L) {
        lua_pushinteger(L, static_cast<lua_Integer>(value));
        return 1;
    };
}

CompletionPush BooleanResult(bool value)
{
    return [value](lua_State *L) {
        lua_pushboolean(L, value);
        return 1;
    };
}

CompletionPush StringResult(QByteArray utf8)
{
    return [utf8 = std::move(utf8)](lua_State *L) {
        lua_pushlstring(L, utf8.constData(), static_cast<size_t>(utf8.size()));
        return 1;
    };
}

namespace {

void SetInteger(lua_State *L, const char *key, qint64 value)
{
    // The table must be on top. After the push it is at -2, and lua_setfield pops the value, which
    // leaves the table on top for the next field.
    lua_pushinteger(L, static_cast<lua_Integer>(value));
    lua_setfield(L, -2, key);
}

void SetString(lua_State *L, const char *key, const QByteArray &value)
{
    lua_pushlstring(L, value.constData(), static_cast<size_t>(value.size()));
    lua_setfield(L, -2, key);
}

} // namespace

void PushRecord(lua_State *L, const NotebookRecord &record)
{
    // The size hint matches the number of fields set below.
    lua_createtable(L, 0, 2);
    SetInteger(L, "id", record.id);
    SetString(L, "name", record.name);
}

void PushRecord(lua_State *L, const SectionRecord &record)
{
    lua_createtable(L, 0, 3);
    SetInteger(L, "id", record.id);
    SetInteger(L, "course_id", record.courseId);
    SetString(L, "name", record.name);
}

void PushRecord(lua_State *L, const PageRecord &record)
{
    lua_createtable(L, 0, 5);
    SetInteger(L, "id", record.id);
    SetInteger(L, "chapter_id", record.chapterId);
    SetInteger(L, "course_id", record.courseId);
    SetString(L, "name", record.name);
    SetString(L, "content", record.content);
}

} // namespace silk
