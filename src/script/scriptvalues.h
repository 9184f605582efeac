#pragma once

// Values crossing between Lua and Qt: variants, and the plain records
// through which notebooks, sections and pages reach scripts. Extension
// thread; the push functions may raise Lua errors (memory).

#include "uicall.h"

#include <QByteArray>
#include <QVariant>

#include <lua.hpp>

#include <optional>
#include <vector>

namespace silk {

// The Lua value at `index` as a QVariant: a boolean as bool, an integer as
// qlonglong, another number as double, a string as its UTF-8 text, anything
// else (nil, tables, functions, userdata) as a null QString. Never raises.
QVariant LuaToVariant(lua_State *L, int index);

// Pushes exactly one value: nil for an invalid variant, a float for int,
// uint and double, a boolean for bool, and the variant's text (toString(),
// UTF-8) for every other type, so a qlonglong arrives as its digits.
void PushVariant(lua_State *L, const QVariant &value);
// A completion that pushes the variant.
CompletionPush PushVariantResult(QVariant value);

// Records handed to scripts, texts already in UTF-8. Integers reach Lua as
// integers.
struct NotebookRecord
{
    qint64 id = 0;
    QByteArray name;
};

struct SectionRecord
{
    qint64 id = 0;
    qint64 courseId = 0;
    QByteArray name;
};

struct PageRecord
{
    qint64 id = 0;
    qint64 chapterId = 0;
    qint64 courseId = 0;
    QByteArray name;
    // The page's plain markdown.
    QByteArray content;
};

// Push one record as a table with the fields id, name, course_id,
// chapter_id and content that it has.
void PushRecord(lua_State *L, const NotebookRecord &record);
void PushRecord(lua_State *L, const SectionRecord &record);
void PushRecord(lua_State *L, const PageRecord &record);

// Pushes a sequence 1..n of records, in order, made with room for n.
template <typename Record>
void PushRecordList(lua_State *L, const std::vector<Record> &records)
{
    lua_createtable(L, static_cast<int>(records.size()), 0);
    lua_Integer key = 0;
    for (const Record &record : records) {
        PushRecord(L, record);
        lua_rawseti(L, -2, ++key);
    }
}

// Completions (and direct results, see ReturnResults) of one value each.
CompletionPush IntegerResult(qint64 value);
CompletionPush BooleanResult(bool value);
// The UTF-8 bytes as a string.
CompletionPush StringResult(QByteArray utf8);

// One record, or no value (nil in the script) for none.
template <typename Record>
CompletionPush RecordResult(std::optional<Record> record)
{
    if (!record)
        return {};
    return [record = std::move(*record)](lua_State *L) {
        PushRecord(L, record);
        return 1;
    };
}

// A sequence of records, or no value for none.
template <typename Record>
CompletionPush RecordListResult(std::optional<std::vector<Record>> records)
{
    if (!records)
        return {};
    return [records = std::move(*records)](lua_State *L) {
        PushRecordList(L, records);
        return 1;
    };
}

} // namespace silk
