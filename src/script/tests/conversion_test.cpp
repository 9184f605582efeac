// Values crossing between Lua and Qt, QML objects by unique id, and the
// records handed to scripts.
#include "logcapture.h"
#include "plainstate.h"
#include "qmlobject.h"
#include "scriptvalues.h"
#include "uicall.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace silk::test {
namespace {

TEST(LuaToVariant, ConvertsByLuaType)
{
    // Each row holds a Lua expression, the QVariant type it must convert to, and the expected
    // value.
    const struct
    {
        const char *value;
        int type;
        QVariant expected;
    } cases[] = {
        { "3", QMetaType::LongLong, QVariant(qlonglong(3)) },
        { "3.5", QMetaType::Double, QVariant(3.5) },
        { "3.0", QMetaType::Double, QVariant(3.0) },
        { "true", QMetaType::Bool, QVariant(true) },
        { "false", QMetaType::Bool, QVariant(false) },
        { "'t\\0x'", QMetaType::QString, QVariant(QString::fromUtf8("t\0x", 3)) },
        { "'\\u{e9}'", QMetaType::QString, QVariant(QString::fromUtf8("\xC3\xA9")) },
        { "{}", QMetaType::QString, QVariant(QString()) },
        { "nil", QMetaType::QString, QVariant(QString()) },
        { "print", QMetaType::QString, QVariant(QString()) },
    };
    PlainScriptState state;
    for (const auto &row : cases) {
        // Prefixing return leaves the expression's value on top of the stack, where LuaToVariant
        // reads it at -1.
        ASSERT_EQ(luaL_dostring(state.L, (QByteArray("return ") + row.value).constData()), LUA_OK);
        const QVariant converted = LuaToVariant(state.L, -1);
        // Clearing the stack keeps values from piling up across rows.
        lua_settop(state.L, 0);
        EXPECT_EQ(converted.userType(), row.type) << row.value;
        EXPECT_EQ(converted, row.expected) << row.value;
        // QVariant comparison treats a null and an empty QString as equal, so the null results for
        // nil, tables and functions are checked separately.
        if (row.type == QMetaType::QString && row.expected.toString().isNull()) {
            EXPECT_TRUE(converted.toString().isNull()) << row.value;
        }
    }
}

TEST(PushVariant, PushesOneValueByVariantType)
{
    const struct
    {
        QVariant value;
        const char *expected; // math.type or type, then tostring
    } cases[] = {
        { QVariant(3), "float 3.0" },
        { QVariant(3u), "float 3.0" },
        { QVariant(2.5), "float 2.5" },
        { QVariant(true), "boolean true" },
        { QVariant(qlonglong(123)), "string 123" },
        { QVariant(QStringLiteral("\u00e9")), "string \u00e9" },
        { QVariant(), "nil nil" },
        { QVariant::fromValue(QSize(1, 2)), "string " },
    };
    PlainScriptState state;
    for (const auto &row : cases) {
        PushVariant(state.L, row.value);
        // Each call must push exactly one value. lua_setglobal then pops it, so the next row
        // starts on an empty stack.
        ASSERT_EQ(lua_gettop(state.L), 1);
        lua_setglobal(state.L, "v");
        EXPECT_EQ(state.eval("return (math.type(v) or type(v)) .. ' ' .. tostring(v)"),
            QString::fromUtf8(row.expected))
            << row.value.typeName();
    }
}

TEST(QmlUniqueId, CountsFromOneAndStaysWithTheObject)
{
    QObject first;
    QObject second;
    // A null object has id 0. Other objects get ids in the order they are first asked for, and
    // asking again returns the stored id, which is kept as a qlonglong property.
    EXPECT_EQ(GetQmlUniqueId(nullptr), 0);
    EXPECT_EQ(GetQmlUniqueId(&first), 1);
    EXPECT_EQ(GetQmlUniqueId(&second), 2);
    EXPECT_EQ(GetQmlUniqueId(&first), 1);
    EXPECT_EQ(first.property("unique_id").userType(), QMetaType::LongLong);
}

class QmlObjectClass : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // UI calls are queued in ui_ instead of run, so a test decides when the UI side acts by
        // calling RunUi.
        SetUiCallRoutesForTesting({ [this](std::function<void()> task) { ui_.push_back(std::move(task)); }, {} });
        // The finder resolves an id only among item_ and made_, and skips made_ once it has been
        // deleted.
        SetQmlObjectFinder({ {}, [this](qint64 id) -> QObject * {
                                for (QObject *object : { static_cast<QObject *>(&item_), made_.data() })
                                    if (object && GetQmlUniqueId(object) == id)
                                        return object;
                                return nullptr;
                            } });
    }
    void TearDown() override
    {
        SetUiCallRoutesForTesting({});
        SetQmlObjectFinder({});
    }
    // Runs the completion that answers `object` and binds it to `name`.
    void Bind(const char *name, QObject *object)
    {
        const CompletionPush push = QmlObjectResult(object);
        ASSERT_TRUE(push);
        // Running the completion pushes one boxed object, which lua_setglobal pops into the
        // global.
        EXPECT_EQ(push(state_.L), 1);
        lua_setglobal(state_.L, name);
    }
    void RunUi()
    {
        for (const std::function<void()> &task : ui_)
            task();
        ui_.clear();
        // Posted deferred deletes are delivered too, so deletions the tasks queued that way happen
        // now and made_ can turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    pennaro::test::LogCapture log_;
    PlainScriptState state_;
    QQuickItem item_;
    // A QPointer, so the tests can see the object's deletion as made_ turning null.
    QPointer<QObject> made_ = new QObject;
    std::vector<std::function<void()>> ui_;
};

TEST_F(QmlObjectClass, NamesItsObjectByTypeNameAndUniqueId)
{
    Bind("item", &item_);
    // The unique id reaches Lua as a float, hence 1.0.
    EXPECT_EQ(state_.eval("return item:GetTypeName() .. ' ' .. item:GetUniqueId()"), "QQuickItem 1.0");
    // A null object gives an empty completion, which answers no value.
    EXPECT_FALSE(QmlObjectResult(nullptr));
}

TEST_F(QmlObjectClass, ReleaseAndRemoveFreeTheBox)
{
    Bind("a", &item_);
    // Two boxes for one item, so freeing one leaves the other usable.
    Bind("b", &item_);
    // Rows run in order on one state, so each second row meets a box that the row before it
    // already freed.
    const struct
    {
        const char *chunk;
        const char *error;
    } cases[] = {
        { "a:Release(); a:GetTypeName()", "invalid 'self' in function 'GetTypeName'" },
        { "a:Release()", "invalid 'self' in function 'Release'" },
        { "b:Remove(); b:GetUniqueId()", "invalid 'self' in function 'GetUniqueId'" },
        { "b:Remove()", "invalid 'self' in function 'Remove'" },
        { "QmlObject.Release(HtmlParser)", "bad argument #1 to 'Release' (QmlObject expected, got table)" },
    };
    for (const auto &row : cases)
        EXPECT_TRUE(state_.run(row.chunk).contains(QLatin1String(row.error))) << row.chunk;
}

TEST_F(QmlObjectClass, RemoveDeletesOnlyWhatAnExtensionMade)
{
    // Only made_ is marked, so removing item_ is refused and logged, while the removal of made_ is
    // queued for the UI side.
    MarkMadeByExtension(made_);
    Bind("program", &item_);
    Bind("made", made_);
    ASSERT_EQ(state_.run("program:Remove(); made:Remove()"), "");
    // Still alive here, because the deletion waits in ui_ until RunUi.
    EXPECT_TRUE(made_);
    RunUi();
    EXPECT_FALSE(made_);
    EXPECT_TRUE(log_.contains("remove refused"));
}

TEST_F(QmlObjectClass, ListsAreSequencesInOrder)
{
    // The null entry is skipped, so the list has two entries and keeps the order of the rest.
    const CompletionPush push = QmlObjectListResult({ made_.data(), nullptr, &item_ });
    EXPECT_EQ(push(state_.L), 1);
    lua_setglobal(state_.L, "list");
    EXPECT_EQ(state_.eval("return #list .. ' ' .. list[1]:GetTypeName() .. ' ' .. list[2]:GetTypeName()"),
        "2 QObject QQuickItem");
}

TEST(ScriptRecords, AreTablesWithIntegerIdsAndUtf8Texts)
{
    PlainScriptState state;
    // Fields follow declaration order: id, chapterId, courseId, name, content.
    PushRecordList<PageRecord>(state.L, { { 7, 3, 1, "n\xC3\xA9", "# x" }, { 8, 3, 1, "b", "" } });
    lua_setglobal(state.L, "pages");
    PushRecord(state.L, SectionRecord { 3, 1, "s" });
    lua_setglobal(state.L, "section");
    PushRecord(state.L, NotebookRecord { 1, "nb" });
    lua_setglobal(state.L, "notebook");
    EXPECT_EQ(state.eval("local p = pages[1]; return table.concat({ #pages, math.type(p.id), p.id,"
                         " p.chapter_id, p.course_id, p.name, p.content, pages[2].id }, ' ')"),
        QString::fromUtf8("2 integer 7 3 1 n\xC3\xA9 # x 8"));
    // Integer ids concatenate without a .0, giving 3, 1, s, 1 and nb run together.
    EXPECT_EQ(state.eval("return section.id .. section.course_id .. section.name .. notebook.id .. notebook.name"),
        "31s1nb");
}

} // namespace
} // namespace silk::test
