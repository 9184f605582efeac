/*
 * Gives QObjects the identity that scripts hold them by: a unique id stored lazily as a dynamic
 * property from one atomic counter, a readable class name, and a property that marks objects an
 * extension made. Lookups by id or by name go through one replaceable QmlObjectFinder held in a
 * function-local static. Results are built on the UI thread as closures that capture only the type
 * name and id. On the extension thread they push a Lua userdata box of class QmlObject, which owns
 * a heap copy. The class methods free that copy, and Remove also deletes the object on the UI
 * thread, but only when it carries the extension mark.
 */
#include "qmlobject.h"

#include "luabinding.h"
#include "scriptvalues.h"

#include <QDebug>
#include <QObject>
#include <QVariant>

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace silk {

namespace {

constexpr const char *kClass = "QmlObject";
constexpr const char *kUniqueIdProperty = "unique_id";
constexpr const char *kMadeByExtensionProperty = "pennaro_made_by_extension";

std::atomic<qint64> g_last_unique_id { 0 };

QmlObjectFinder &Finder()
{
    static QmlObjectFinder finder;
    return finder;
}

} // namespace

qint64 GetQmlUniqueId(QObject *object)
{
    if (!object)
        return 0;
    const QVariant id = object->property(kUniqueIdProperty);
    // Once set, the id does not change: the library's setters refuse reserved names, so scripts
    // cannot overwrite it.
    if (id.isValid())
        return id.toLongLong();
    // The prefix increment skips 0, which stands for no object: after ids 1 and 2, a new object
    // gets 3.
    const qint64 fresh = ++g_last_unique_id;
    object->setProperty(kUniqueIdProperty, QVariant(static_cast<qlonglong>(fresh)));
    return fresh;
}

std::string QmlTypeName(const QObject *object)
{
    if (!object)
        return {};
    const char *mangled = typeid(*object).name();
    int status = 0;
    // The demangler's buffer comes from malloc, so it is freed with std::free; if demangling
    // fails, the mangled name is kept.
    std::unique_ptr<char, void (*)(void *)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && readable ? std::string(readable.get()) : std::string(mangled);
    // QML makes each element it creates as a thin wrapper class around the
    // element's own type; scripts see the element's type.
    static const std::string wrapper = "QQmlPrivate::QQmlElement<";
    // Example: "QQmlPrivate::QQmlElement<QQuickRectangle>" drops its 25-character prefix and the
    // closing '>', leaving "QQuickRectangle".
    if (name.compare(0, wrapper.size(), wrapper) == 0 && name.back() == '>')
        name = name.substr(wrapper.size(), name.size() - wrapper.size() - 1);
    return name;
}

void MarkMadeByExtension(QObject *object)
{
    if (object)
        object->setProperty(kMadeByExtensionProperty, true);
}

bool IsMadeByExtension(const QObject *object)
{
    // An object that was never marked has no such property, and the invalid value reads as false.
    return object && object->property(kMadeByExtensionProperty).toBool();
}

bool IsReservedQmlProperty(const QByteArray &name)
{
    return name == kMadeByExtensionProperty || name == kUniqueIdProperty;
}

void SetQmlObjectFinder(QmlObjectFinder finder)
{
    Finder() = std::move(finder);
}

QObject *FindQmlObject(const QString &name)
{
    return Finder().byName ? Finder().byName(name) : nullptr;
}

QObject *FindQmlObjectByUniqueId(qint64 uniqueId)
{
    return Finder().byUniqueId ? Finder().byUniqueId(uniqueId) : nullptr;
}

qint64 QmlObjectIdArg(lua_State *L, int index)
{
    auto **box = static_cast<QmlObject **>(luaL_testudata(L, index, kClass));
    // luaL_testudata gives null for a value of another type without raising, and a released box
    // holds null.
    return box && *box ? (*box)->uniqueId : 0;
}

QObject *FindQmlObjectById(qint64 uniqueId)
{
    return uniqueId != 0 ? FindQmlObjectByUniqueId(uniqueId) : nullptr;
}

// ---------------------------------------------------------------------------
// Results

void PushQmlObject(lua_State *L, const QmlObject &object)
{
    void **box = script::PushBox(L, kClass, nullptr);
    *box = new QmlObject(object);
}

CompletionPush QmlObjectResult(QObject *object)
{
    const qint64 id = GetQmlUniqueId(object);
    if (id == 0)
        return {};
    // The closure captures the name and id, never the pointer, so it does not touch the QObject
    // when it later runs on the extension thread.
    return [result = QmlObject { QmlTypeName(object), id }](lua_State *L) {
        PushQmlObject(L, result);
        return 1;
    };
}

CompletionPush QmlObjectListResult(const std::vector<QObject *> &objects)
{
    std::vector<QmlObject> results;
    for (QObject *object : objects) {
        // Example: {a, null, b} gives a two-entry sequence, a then b.
        if (const qint64 id = GetQmlUniqueId(object))
            results.push_back({ QmlTypeName(object), id });
    }
    return [results = std::move(results)](lua_State *L) {
        PushRecordList(L, results);
        return 1;
    };
}

// ---------------------------------------------------------------------------
// The class

namespace script {

namespace {

// Frees the QmlObject and nulls the box; later calls raise invalid 'self'.
void FreeBox(void **box)
{
    // Deleting null does nothing, so collecting a box that was already released or removed is
    // harmless.
    delete static_cast<QmlObject *>(*box);
    *box = nullptr;
}

QmlObject *CheckObject(lua_State *L, const char *method)
{
    auto *object = CheckSelf<QmlObject>(L, kClass, method);
    CheckNoMore(L, 1, method);
    return object;
}

int Collect(lua_State *L)
{
    FreeBox(static_cast<void **>(lua_touserdata(L, 1)));
    return 0;
}

int Release(lua_State *L)
{
    CheckObject(L, "Release");
    FreeBox(static_cast<void **>(lua_touserdata(L, 1)));
    return 0;
}

int Remove(lua_State *L)
{
    const qint64 id = CheckObject(L, "Remove")->uniqueId;
    // The box is freed at once, so the script's handle is dead even when the deletion below is
    // refused or the object is gone.
    FreeBox(static_cast<void **>(lua_touserdata(L, 1)));
    RunOnUiThread([id] {
        QObject *object = FindQmlObjectByUniqueId(id);
        if (!object)
            return;
        if (!IsMadeByExtension(object)) {
            qWarning().noquote() << "[QmlObject] remove refused: object" << id << "("
                                 << QString::fromStdString(QmlTypeName(object))
                                 << ") was not made by an extension";
            return;
        }
        object->deleteLater();
    });
    return 0;
}

int GetTypeName(lua_State *L)
{
    const QmlObject *object = CheckObject(L, "GetTypeName");
    lua_pushlstring(L, object->typeName.data(), object->typeName.size());
    return 1;
}

int GetUniqueId(lua_State *L)
{
    // Lua gets the id as a double, which is exact for ids up to 2^53.
    PushNumber(L, static_cast<double>(CheckObject(L, "GetUniqueId")->uniqueId));
    return 1;
}

} // namespace

void DeclareQmlObjectClass(lua_State *L)
{
    static const luaL_Reg methods[] = {
        { "Release", Release },
        { "Remove", Remove },
        { "GetTypeName", GetTypeName },
        { "GetUniqueId", GetUniqueId },
        { nullptr, nullptr },
    };
    DeclareClass(L, kClass, methods, &Collect);
}

} // namespace script

} // namespace silk
