// The library `qml_helper`: scripts find, read, change, call and create QML
// objects. Objects cross as QmlObjects (type name and unique id); every UI
// closure finds its object again by id, so a gone object reads as missing.
#include "qmlobject.h"
#include "scriptargs_p.h"
#include "scriptextention.h"
#include "scripthost.h"
#include "scriptlibraries_p.h"
#include "scriptvalues.h"
#include "uicall.h"

#include <QDebug>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <memory>
#include <vector>

namespace silk::script {

namespace {

// Methods that delete their object: C++ keeps plain pointers to the
// program's own objects, so scripts may call them only on what they made.
bool DeletesItsObject(const QByteArray &method)
{
    return method == "deleteLater" || method == "destroy";
}

// Names split at every single space, empty parts kept: "a  b" names three.
QList<QByteArray> SplitNames(const QString &names)
{
    QList<QByteArray> split;
    for (const QString &name : names.split(QLatin1Char(' '), Qt::KeepEmptyParts))
        split.append(name.toUtf8());
    return split;
}

// The text argument as its UTF-8 bytes (missing reads as empty).
QByteArray BytesArg(lua_State *L, int index)
{
    std::size_t length = 0;
    const char *text = TextArg(L, index, &length);
    return QByteArray(text, static_cast<int>(length));
}

// One value per variant, nil for an invalid one.
CompletionPush VariantsResult(QVariantList values)
{
    return [values = std::move(values)](lua_State *L) {
        luaL_checkstack(L, values.size(), "too many values");
        for (const QVariant &value : values)
            PushVariant(L, value);
        return static_cast<int>(values.size());
    };
}

QQmlEngine *CurrentEngine()
{
    const ScriptHost &host = GetScriptHost();
    return host.engine ? host.engine() : nullptr;
}

// A new item joins the scene below `parent`: drawn in it (in a window's
// content) and owned by it, so the lookup by id, which walks object
// children, finds it and its parent's end deletes it. Marked as the
// extension's, which may delete it.
void Adopt(QQuickItem *item, QObject *parent)
{
    QQuickItem *visual = qobject_cast<QQuickItem *>(parent);
    if (auto *window = qobject_cast<QQuickWindow *>(parent))
        visual = window->contentItem();
    item->setParentItem(visual);
    item->setParent(parent);
    MarkMadeByExtension(item);
}

// The component's object when it is an item; anything else is deleted after
// the warning `prefix` with the component's errors.
QQuickItem *CreatedItem(QQmlComponent &component, QQmlContext *context, const char *prefix)
{
    std::unique_ptr<QObject> object(component.create(context));
    if (auto *item = qobject_cast<QQuickItem *>(object.get())) {
        object.release();
        return item;
    }
    qWarning().noquote() << prefix << (object ? QStringLiteral("not an item") : component.errorString());
    return nullptr;
}

// A relative path is the extension's own, never the working directory's,
// which supplies no code. A state without extension has no directory.
QString QmlFilePath(lua_State *L, const QString &path)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    const ScriptExtention *extension = ScriptExtention::FromState(L);
    return extension ? QDir(extension->getPath()).absoluteFilePath(path) : QString();
}

// ---- Lookups ------------------------------------------------------------

// An empty name would match any unnamed object.
QObject *FindNamed(const QString &name)
{
    return name.isEmpty() ? nullptr : FindQmlObject(name);
}

QObject *FindNamedChild(QObject *object, const QString &name)
{
    return object && !name.isEmpty() ? object->findChild<QObject *>(name) : nullptr;
}

int Find(lua_State *L)
{
    std::size_t length = 0;
    const char *name = TextArg(L, 1, &length);
    return WaitOnUi(L, [name = TextOf(name, length)] { return QmlObjectResult(FindNamed(name)); });
}

// A waiting getter on the QmlObject of argument 1 and the text of argument 2
// (missing reads as empty): `answer(object, text)` on the UI thread, the
// object null when it is gone. When argument 1 is no QmlObject the getter
// returns nothing at once.
template <typename Answer>
int AnswerOnObject(lua_State *L, Answer answer)
{
    const qint64 id = QmlObjectIdArg(L, 1);
    if (id == 0)
        return 0;
    std::size_t length = 0;
    const char *text = TextArg(L, 2, &length);
    return WaitOnUi(L, [id, text = TextOf(text, length), answer]() -> CompletionPush {
        return answer(FindQmlObjectById(id), text);
    });
}

int GetChildren(lua_State *L)
{
    return AnswerOnObject(L, [](QObject *object, const QString &) {
        std::vector<QObject *> children;
        if (object)
            children.assign(object->children().cbegin(), object->children().cend());
        return QmlObjectListResult(children);
    });
}

int GetChildByName(lua_State *L)
{
    return AnswerOnObject(L, [](QObject *object, const QString &name) {
        return QmlObjectResult(FindNamedChild(object, name));
    });
}

// ---- Properties ---------------------------------------------------------

int GetProperty(lua_State *L)
{
    return AnswerOnObject(L, [](QObject *object, const QString &name) {
        return PushVariantResult(object ? object->property(name.toUtf8().constData()) : QVariant());
    });
}

int GetProperties(lua_State *L)
{
    return AnswerOnObject(L, [](QObject *object, const QString &names) -> CompletionPush {
        if (!object)
            return {};
        QVariantList values;
        for (const QByteArray &name : SplitNames(names))
            values.append(object->property(name.constData()));
        return VariantsResult(std::move(values));
    });
}

// The first name scripts may not set, or empty.
QByteArray ReservedName(const QList<QByteArray> &names)
{
    for (const QByteArray &name : names) {
        if (IsReservedQmlProperty(name))
            return name;
    }
    return {};
}

// Posted: sets the i-th name to the i-th value, for as many names as there
// are values. A call naming a reserved property sets nothing.
void SetPropertiesLater(qint64 id, QList<QByteArray> names, QVariantList values)
{
    const QByteArray reserved = ReservedName(names);
    if (!reserved.isEmpty()) {
        qWarning().noquote() << "[qml_setProperty] refused: scripts may not set" << reserved;
        return;
    }
    RunOnUiThread([id, names = std::move(names), values = std::move(values)] {
        QObject *object = FindQmlObjectById(id);
        if (!object) {
            qWarning() << "qml_setProperty qobj is null";
            return;
        }
        for (int index = 0; index < names.size() && index < values.size(); ++index)
            object->setProperty(names.at(index).constData(), values.at(index));
    });
}

int SetProperty(lua_State *L)
{
    const qint64 id = QmlObjectIdArg(L, 1);
    std::size_t length = 0;
    const char *name = TextArg(L, 2, &length);
    SetPropertiesLater(id, { QByteArray(name, static_cast<int>(length)) }, { LuaToVariant(L, 3) });
    return 0;
}

int SetProperties(lua_State *L)
{
    const qint64 id = QmlObjectIdArg(L, 1);
    std::size_t length = 0;
    const char *names = TextArg(L, 2, &length);
    QVariantList values;
    for (int index = 3; index <= lua_gettop(L); ++index)
        values.append(LuaToVariant(L, index));
    SetPropertiesLater(id, SplitNames(TextOf(names, length)), std::move(values));
    return 0;
}

int CallFunction(lua_State *L)
{
    const qint64 id = QmlObjectIdArg(L, 1);
    RunOnUiThread([id, method = BytesArg(L, 2)] {
        QObject *object = FindQmlObjectById(id);
        if (!object)
            return;
        if (DeletesItsObject(method) && !IsMadeByExtension(object)) {
            qWarning().noquote() << "[qml_callFunction] refused:" << method << "on object" << id
                                 << "which was not made by an extension";
            return;
        }
        QMetaObject::invokeMethod(object, method.constData(), Qt::QueuedConnection);
    });
    return 0;
}

// ---- Creation -----------------------------------------------------------

CompletionPush CreateItemWithFile(const QString &path, qint64 parentId)
{
    QObject *parent = FindQmlObjectById(parentId);
    if (!parent)
        return {};
    constexpr const char *kError = "[CreateItemWithFile] create error:";
    QQmlEngine *engine = CurrentEngine();
    if (!engine || path.isEmpty()) {
        qWarning().noquote() << kError << (engine ? "no file" : "no QML engine");
        return {};
    }
    QQmlComponent component(engine, QUrl::fromLocalFile(path));
    QQuickItem *item = CreatedItem(component, nullptr, kError);
    if (!item)
        return {};
    Adopt(item, parent);
    return QmlObjectResult(item);
}

int CreateWithQmlFile(lua_State *L)
{
    const qint64 parentId = QmlObjectIdArg(L, 1);
    if (parentId == 0)
        return 0;
    std::size_t length = 0;
    const char *path = TextArg(L, 2, &length);
    return WaitOnUi(L, [parentId, path = QmlFilePath(L, TextOf(path, length))] {
        return CreateItemWithFile(path, parentId);
    });
}

CompletionPush CreateItemWithText(const QByteArray &qml, qint64 parentId)
{
    constexpr const char *kError = "[QmlObject]create error:";
    auto *parent = qobject_cast<QQuickItem *>(FindQmlObjectById(parentId));
    if (!parent) {
        // An item without parent would be neither shown nor found nor freed.
        qWarning().noquote() << "[qml_createObjectWithString]create error null parent:" << parentId;
        return {};
    }
    QQmlEngine *engine = CurrentEngine();
    if (!engine) {
        qWarning().noquote() << kError << "no QML engine";
        return {};
    }
    QQmlComponent component(engine);
    component.setData(qml, QUrl(QStringLiteral("lua_qml_dynamic_path")));
    QQuickItem *item = CreatedItem(component, engine->rootContext(), kError);
    if (!item)
        return {};
    Adopt(item, parent);
    return QmlObjectResult(item);
}

int CreateObjectWithString(lua_State *L)
{
    const qint64 parentId = QmlObjectIdArg(L, 1);
    if (lua_type(L, 2) != LUA_TSTRING) {
        qWarning().noquote() << "[QmlObject]create error: the QML text is not a string";
        return 0;
    }
    return WaitOnUi(L, [parentId, qml = BytesArg(L, 2)] { return CreateItemWithText(qml, parentId); });
}

} // namespace

const luaL_Reg kQmlHelperFunctions[] = {
    { "find", Find },
    { "getChildren", GetChildren },
    { "getChildByName", GetChildByName },
    { "getProperty", GetProperty },
    { "getProperties", GetProperties },
    { "setProperty", SetProperty },
    { "setProperties", SetProperties },
    { "callFunction", CallFunction },
    { "createWithQmlFile", CreateWithQmlFile },
    { "createObjectWithString", CreateObjectWithString },
    { nullptr, nullptr },
};

} // namespace silk::script
