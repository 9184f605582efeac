// The library `qml_helper` on a plain state and a real QML engine: finding,
// walking, reading, writing, calling and creating objects.
#include "logcapture.h"
#include "plainstate.h"
#include "qmlobject.h"
#include "qmlscene.h"
#include "scripttestlib.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace silk::test {
namespace {

// Members are built in declaration order: engine, root, scene, state, pump. They are destroyed in
// reverse, so the pump drops its routes before the state closes, and the scene unregisters before
// root and engine go. Every test asserts root_ first because the scene dereferences it.
class QmlHelper : public ::testing::Test
{
protected:
    // The scene is tests/data/qml/<file>.
    explicit QmlHelper(const char *file = "helper_root.qml")
        : root_(QmlTestScene::Load(&engine_, file))
    {
    }

    // Library calls that wait for UI work need RunWaiting and its coroutine; Eval and Run suit
    // only chunks that never yield.
    QString RunWaiting(const QByteArray &chunk) { return pump_.RunWaiting(chunk.constData()); }
    QString Eval(const QByteArray &chunk) { return state_.eval(chunk.constData()); }
    QString Run(const QByteArray &chunk) { return state_.run(chunk.constData()); }

    // Runs the UI tasks the posted calls handed over.
    static void Settle()
    {
        QCoreApplication::processEvents();
        // processEvents does not delete objects given deleteLater, so deferred deletes are sent
        // explicitly before the test checks them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQmlEngine engine_;
    std::unique_ptr<QObject> root_;
    QmlTestScene scene_ { &engine_, root_.get() };
    PlainScriptState state_;
    CompletionPump pump_ { state_ };
};

TEST_F(QmlHelper, FindGivesOneIdPerObjectAndNilForNoName)
{
    ASSERT_TRUE(root_);
    // Two finds of the same object must give the same id.
    EXPECT_EQ(RunWaiting("local a, b = qml_helper.find('root'), qml_helper.find('root')\n"
                         "return a:GetUniqueId() == b:GetUniqueId()"),
        "true");
    // The extra parentheses cut a call to exactly one value. A find that returns nothing then
    // gives nil, instead of tostring raising for a missing argument.
    EXPECT_EQ(RunWaiting("return tostring((qml_helper.find('missing'))) .. tostring((qml_helper.find('')))"),
        "nilnil");
    // math.tointeger makes the id print as integer text that toLongLong can parse, so it can be
    // compared with the root's unique_id property.
    EXPECT_EQ(RunWaiting("return math.tointeger(qml_helper.find('root'):GetUniqueId())").toLongLong(),
        root_->property("unique_id").toLongLong());
}

TEST_F(QmlHelper, ChildrenAndChildByName)
{
    ASSERT_TRUE(root_);
    EXPECT_EQ(RunWaiting("local kids = qml_helper.getChildren(qml_helper.find('root'))\n"
                         "return #kids .. ' ' .. kids[1]:GetTypeName()"),
        "1 QQuickItem");
    EXPECT_EQ(RunWaiting("return #qml_helper.getChildren(qml_helper.find('kid'))"), "0");
    EXPECT_EQ(RunWaiting("local kid = qml_helper.getChildByName(qml_helper.find('root'), 'kid')\n"
                         "return kid:GetTypeName() .. ' ' .. tostring(kid:GetUniqueId() == "
                         "qml_helper.find('kid'):GetUniqueId())"),
        "QQuickItem true");
    EXPECT_EQ(RunWaiting("return tostring((qml_helper.getChildByName(qml_helper.find('root'), 'nobody')))"
                         " .. tostring((qml_helper.getChildByName(qml_helper.find('root'), '')))"),
        "nilnil");
}

// A wrapper whose object is gone: getters answer nothing or an empty
// table, setters warn.
TEST_F(QmlHelper, AMissingObject)
{
    ASSERT_TRUE(root_);
    ASSERT_EQ(RunWaiting("kid = qml_helper.find('kid') return kid ~= nil"), "true");
    // The object is deleted from C++ while the Lua global kid still holds its wrapper.
    delete scene_.find("kid");
    // select('#') counts returned values, so the final 0 shows that getProperties returned nothing
    // at all rather than nils.
    EXPECT_EQ(RunWaiting("return #qml_helper.getChildren(kid) .. ' '"
                         " .. tostring((qml_helper.getChildByName(kid, 'x'))) .. ' '"
                         " .. tostring((qml_helper.getProperty(kid, 'width'))) .. ' '"
                         " .. select('#', qml_helper.getProperties(kid, 'width height'))"),
        "0 nil nil 0");
    pennaro::test::LogCapture log;
    // The setter raises no Lua error, so Run gives an empty text and the warning is found only in
    // the log.
    ASSERT_EQ(Run("qml_helper.setProperty(kid, 'width', 1)"), "");
    EXPECT_TRUE(log.waitFor("qml_setProperty qobj is null"));
    log.clear();
    ASSERT_EQ(Run("qml_helper.setProperties(kid, 'width', 1)"), "");
    EXPECT_TRUE(log.waitFor("qml_setProperty qobj is null"));
}

// Not a QmlObject: getters return nothing at once (no coroutine needed),
// setters warn.
TEST_F(QmlHelper, AFirstArgumentThatIsNoQmlObject)
{
    ASSERT_TRUE(root_);
    for (const char *getter : { "getChildren(nil)", "getChildByName({}, 'kid')", "getProperty(42, 'width')",
             "getProperties('root', 'width')", "createWithQmlFile(nil, 'x.qml')" }) {
        // The calls are run with Eval, directly; a row such as "getChildren(nil)" builds "return
        // select('#', qml_helper.getChildren(nil))".
        EXPECT_EQ(Eval(QByteArray("return select('#', qml_helper.") + getter + ")"), "0") << getter;
    }
    pennaro::test::LogCapture log;
    ASSERT_EQ(Run("qml_helper.setProperty('root', 'width', 1)"), "");
    EXPECT_TRUE(log.waitFor("qml_setProperty qobj is null"));
    // The width still has its value from the scene file, so the string 'root' was not taken as the
    // object's name.
    EXPECT_EQ(root_->property("width").toDouble(), 3.0);
}

TEST_F(QmlHelper, PropertiesByNameList)
{
    ASSERT_TRUE(root_);
    ASSERT_EQ(RunWaiting("root = qml_helper.find('root') return root ~= nil"), "true");
    // table.pack records the count in n even when values are nil; width 3 and height 4 print as
    // "3.0" and "4.0".
    EXPECT_EQ(RunWaiting("local v = table.pack(qml_helper.getProperties(root, 'width height'))\n"
                         "return v.n .. ' ' .. tostring(v[1]) .. ' ' .. tostring(v[2])"),
        "2 3.0 4.0");
    // Two spaces name an empty property between the two.
    EXPECT_EQ(RunWaiting("local v = table.pack(qml_helper.getProperties(root, 'width  height'))\n"
                         "return v.n .. ' ' .. tostring(v[1]) .. ' ' .. tostring(v[2]) .. ' ' .. tostring(v[3])"),
        "3 3.0 nil 4.0");
    EXPECT_EQ(RunWaiting("qml_helper.setProperties(root, 'width height', 10, 20)\n"
                         "return qml_helper.getProperty(root, 'width') .. ' ' .. qml_helper.getProperty(root, 'height')"),
        "10.0 20.0");
    // Fewer values than names: only the names with values change.
    EXPECT_EQ(RunWaiting("qml_helper.setProperties(root, 'width height', 7)\n"
                         "return qml_helper.getProperty(root, 'width') .. ' ' .. qml_helper.getProperty(root, 'height')"),
        "7.0 20.0");
    // A property that getProperty cannot read gives nil, as 'nothing' shows.
    EXPECT_EQ(RunWaiting("qml_helper.setProperty(root, 'note', 'hello')\n"
                         "return qml_helper.getProperty(root, 'note') .. tostring(qml_helper.getProperty(root, 'nothing'))"),
        "hellonil");
}

TEST_F(QmlHelper, CallFunctionRunsMethodsButNeverDeletesTheProgramsObjects)
{
    ASSERT_TRUE(root_);
    // The QPointer becomes null if the root is deleted, so the checks below detect a deletion
    // without touching a dangling pointer.
    QPointer<QObject> root = root_.get();
    pennaro::test::LogCapture log;
    EXPECT_EQ(RunWaiting("local root = qml_helper.find('root')\n"
                         "qml_helper.callFunction(root, 'deleteLater')\n"
                         "qml_helper.callFunction(root, 'destroy')\n"
                         "qml_helper.callFunction(root, 'bump')\n"
                         "made = qml_helper.createObjectWithString(root, 'import QtQuick 2.15\\nItem {}')\n"
                         "return made ~= nil"),
        "true");
    // calls reaching 1 shows that bump ran; Settle then flushes any deferred delete, so that the
    // check on root afterwards means something.
    ASSERT_TRUE(WaitUntil([&] { return root->property("calls").toInt() == 1; }, 10000));
    Settle();
    EXPECT_TRUE(root);
    // One refusal for deleteLater and one for destroy.
    EXPECT_EQ(log.count("[qml_callFunction] refused:"), 2);
    // What an extension made, it may delete.
    const qint64 made = Eval("return math.tointeger(made:GetUniqueId())").toLongLong();
    QPointer<QObject> item = scene_.findByUniqueId(made);
    ASSERT_TRUE(item);
    // The same call that was refused on the program's root is allowed on the object the script
    // made.
    ASSERT_EQ(Run("qml_helper.callFunction(made, 'deleteLater')"), "");
    EXPECT_TRUE(WaitUntil([&] { return item.isNull(); }, 10000));
    EXPECT_TRUE(root);
}

TEST_F(QmlHelper, AnItemMadeFromTextIsFoundByIdAndGoesWithItsParent)
{
    ASSERT_TRUE(root_);
    EXPECT_EQ(RunWaiting("made = qml_helper.createObjectWithString(qml_helper.find('kid'),\n"
                         "  'import QtQuick 2.15\\nItem { objectName: \"made\"; width: 5 }')\n"
                         "return made:GetTypeName() .. ' ' .. qml_helper.getProperty(made, 'width')"),
        "QQuickItem 5.0");
    const qint64 id = Eval("return math.tointeger(made:GetUniqueId())").toLongLong();
    QObject *kid = scene_.find("kid");
    QPointer<QObject> made = scene_.findByUniqueId(id);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->parent(), kid);
    EXPECT_EQ(qobject_cast<QQuickItem *>(made.data())->parentItem(), kid);
    EXPECT_TRUE(IsMadeByExtension(made));
    // Deleting kid deletes its QObject children, made among them, which nulls the QPointer.
    delete kid;
    EXPECT_TRUE(made.isNull());
}

TEST_F(QmlHelper, AnItemMadeFromAFile)
{
    ASSERT_TRUE(root_);
    // The absolute path is handed over as a global because, as shown below, a relative one is not
    // resolved.
    lua_pushstring(state_.L, QmlTestFile("red_square.qml").toUtf8().constData());
    lua_setglobal(state_.L, "file");
    EXPECT_EQ(RunWaiting("made = qml_helper.createWithQmlFile(qml_helper.find('root'), file)\n"
                         "return made:GetTypeName() .. ' ' .. qml_helper.getProperty(made, 'color')"),
        "QQuickRectangle #ff0000");
    QObject *made = scene_.find("from_file");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->parent(), root_.get());
    EXPECT_EQ(qobject_cast<QQuickItem *>(made)->parentItem(), root_.get());
    EXPECT_TRUE(IsMadeByExtension(made));

    // A relative path would name the working directory's files; a state
    // that belongs to no extension has no directory of its own.
    pennaro::test::LogCapture log;
    EXPECT_EQ(RunWaiting("return tostring((qml_helper.createWithQmlFile(qml_helper.find('root'), 'red_square.qml')))"),
        "nil");
    EXPECT_EQ(RunWaiting("return tostring((qml_helper.createWithQmlFile(qml_helper.find('root'), file .. '.missing')))"),
        "nil");
    // Both failures log the same warning, hence the count of 2.
    EXPECT_EQ(log.count("[CreateItemWithFile] create error:"), 2);
}

TEST_F(QmlHelper, CreationFailuresWarnAndGiveNil)
{
    ASSERT_TRUE(root_);
    // Each row pairs a call with the warning it should log once: an unclosed brace, a QtObject
    // that is no item, a number as text, and a nil parent.
    struct Case
    {
        const char *call;
        const char *warning;
    } cases[] = {
        { "createObjectWithString(qml_helper.find('root'), 'import QtQuick 2.15\\nItem {')",
            "[QmlObject]create error:" },
        { "createObjectWithString(qml_helper.find('root'), 'import QtQml 2.15\\nQtObject {}')",
            "[QmlObject]create error:" },
        { "createObjectWithString(qml_helper.find('root'), 42)", "[QmlObject]create error:" },
        { "createObjectWithString(nil, 'import QtQuick 2.15\\nItem {}')",
            "[qml_createObjectWithString]create error null parent:" },
    };
    for (const Case &c : cases) {
        // A fresh capture per row keeps each count to its own call.
        pennaro::test::LogCapture log;
        EXPECT_EQ(RunWaiting(QByteArray("return tostring((qml_helper.") + c.call + "))"), "nil") << c.call;
        EXPECT_EQ(log.count(c.warning), 1) << c.call;
    }
    // The failed creations left no child behind on the root.
    EXPECT_EQ(root_->children().size(), 1); // only the kid
}

TEST_F(QmlHelper, SetPropertyAfterRemoveWarns)
{
    ASSERT_TRUE(root_);
    // A lookup by objectName gives the same unique id as the wrapper that created the object.
    ASSERT_EQ(RunWaiting("made = qml_helper.createObjectWithString(qml_helper.find('root'),\n"
                         "  'import QtQuick 2.15\\nItem { objectName: \"made\" }')\n"
                         "again = qml_helper.find('made')\n"
                         "return again:GetUniqueId() == made:GetUniqueId()"),
        "true");
    QPointer<QObject> made = scene_.find("made");
    ASSERT_TRUE(made);
    // Remove deletes the object, so the again wrapper now names nothing.
    ASSERT_EQ(Run("made:Remove()"), "");
    ASSERT_TRUE(WaitUntil([&] { return made.isNull(); }, 10000));
    pennaro::test::LogCapture log;
    ASSERT_EQ(Run("qml_helper.setProperty(again, 'width', 1)"), "");
    EXPECT_TRUE(log.waitFor("qml_setProperty qobj is null"));
}

// A script that tries to pass the program's page list off as its own, or
// to give it another object's id, before deleting it: the setter refuses
// the whole call with a warning, and the list stays, unchanged.
struct Takeover
{
    const char *name;
    const char *chunk;
};

// gtest prints the row's name in test output instead of its raw bytes.
void PrintTo(const Takeover &row, std::ostream *out)
{
    *out << row.name;
}

// Each row sets a reserved name either alone or together with width. The rows with width show that
// the whole call is refused, because width never becomes 9.
const Takeover kTakeovers[] = {
    { "MarkSetAlone", "qml_helper.setProperty(list, 'pennaro_made_by_extension', true)" },
    { "MarkSetAmongOthers",
        "qml_helper.setProperties(list, 'width pennaro_made_by_extension', 9, true)" },
    { "IdOfAMadeItem", "qml_helper.setProperty(list, 'unique_id', made:GetUniqueId())" },
    { "IdAmongOthers", "qml_helper.setProperties(list, 'unique_id width', made:GetUniqueId(), 9)" },
};

class ScriptTakeover : public QmlHelper, public ::testing::WithParamInterface<Takeover>
{
protected:
    ScriptTakeover()
        : QmlHelper("program_lists.qml")
    {
    }
};

TEST_P(ScriptTakeover, NeitherTakesOverNorDeletesTheProgramsList)
{
    ASSERT_TRUE(root_);
    ASSERT_EQ(RunWaiting("list = qml_helper.find('section_list')\n"
                         "made = qml_helper.createObjectWithString(qml_helper.find('root'),\n"
                         "  'import QtQuick 2.15\\nItem {}')\n"
                         "return list ~= nil and made ~= nil"),
        "true");
    QPointer<QObject> list = scene_.find("section_list");
    QPointer<QObject> made = scene_.findByUniqueId(
        Eval("return math.tointeger(made:GetUniqueId())").toLongLong());
    ASSERT_TRUE(list && made);
    // The list's id is saved to check afterwards that the script could not change it.
    const QVariant id = list->property("unique_id");
    pennaro::test::LogCapture log;
    ASSERT_EQ(Run(GetParam().chunk), "");
    EXPECT_TRUE(log.waitFor("[qml_setProperty] refused: scripts may not set"));
    // Deleting the list is refused both through callFunction and through Remove; deleting made is
    // allowed.
    ASSERT_EQ(Run("qml_helper.callFunction(list, 'deleteLater')\n"
                  "qml_helper.callFunction(made, 'deleteLater')\n"
                  "list:Remove()"),
        "");
    // The item the script made goes: the deletes have run.
    ASSERT_TRUE(WaitUntil([&] {
        // Deferred deletes are sent on every poll. made vanishing shows the queued deletes have
        // run, so the list surviving afterwards is not a matter of timing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return made.isNull();
    }, 10000));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(list);
    EXPECT_FALSE(IsMadeByExtension(list));
    EXPECT_EQ(list->property("unique_id"), id);
    // 7.0 is the width from the scene file; the 9 in some rows was never applied.
    EXPECT_EQ(list->property("width").toDouble(), 7.0);
}

// The row names become the test names, for example
// Rows/ScriptTakeover.NeitherTakesOverNorDeletesTheProgramsList/MarkSetAlone.
INSTANTIATE_TEST_SUITE_P(Rows, ScriptTakeover, ::testing::ValuesIn(kTakeovers),
    [](const ::testing::TestParamInfo<Takeover> &info) { return std::string(info.param.name); });

} // namespace
} // namespace silk::test
