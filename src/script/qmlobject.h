#pragma once

// QML objects as scripts hold them: a QmlObject names its object by type
// name and unique id only, so that it can cross to the extension thread; the
// UI thread finds the object again by that id. The object may be gone by
// then; every lookup may give null.

#include "uicall.h"

#include <QString>

#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

class QObject;

namespace silk {

struct QmlObject
{
    // The readable name of the object's dynamic class ("QQuickRectangle").
    std::string typeName;
    // The object's "unique_id"; never 0.
    qint64 uniqueId = 0;
};

// The object's "unique_id" property, given on first use from one
// process-wide counter (the first id is 1; ids are never reused); 0 for
// null. UI thread.
qint64 GetQmlUniqueId(QObject *object);
// The demangled name of the object's dynamic class; empty for null.
std::string QmlTypeName(const QObject *object);

// Marks an object as made by an extension (a window or an object a script
// created); QmlObject:Remove deletes only such objects, since C++ keeps
// plain pointers to the program's own. UI thread.
void MarkMadeByExtension(QObject *object);
bool IsMadeByExtension(const QObject *object);
// True for the properties this file keeps itself, the mark above and the
// "unique_id": a script that set them could pass the program's objects off
// as its own and delete them, or make one object answer for another. Any
// thread.
bool IsReservedQmlProperty(const QByteArray &name);

// The lookups the UI closures use; the application manager fills them at
// start-up. Both give null when nothing matches or nothing was filled.
struct QmlObjectFinder
{
    std::function<QObject *(const QString &name)> byName;
    std::function<QObject *(qint64 uniqueId)> byUniqueId;
};
void SetQmlObjectFinder(QmlObjectFinder finder);
QObject *FindQmlObject(const QString &name);
QObject *FindQmlObjectByUniqueId(qint64 uniqueId);

// Extension thread: pushes a new QmlObject box. May raise (memory). Also
// the record pusher of PushRecordList (scriptvalues.h).
void PushQmlObject(lua_State *L, const QmlObject &object);
inline void PushRecord(lua_State *L, const QmlObject &object)
{
    PushQmlObject(L, object);
}
// Extension thread: the unique id in the QmlObject at `index`; 0 when the
// value is not a QmlObject or its box was released. May raise (memory).
qint64 QmlObjectIdArg(lua_State *L, int index);
// UI thread: the object of that id; null for 0 and for a gone object.
QObject *FindQmlObjectById(qint64 uniqueId);

// UI thread: the completion of a call that answers a QML object: one
// QmlObject, or no value (nil in the script) for null.
CompletionPush QmlObjectResult(QObject *object);
// UI thread: a sequence 1..n of QmlObjects, in order; null objects are
// left out.
CompletionPush QmlObjectListResult(const std::vector<QObject *> &objects);

namespace script {
void DeclareQmlObjectClass(lua_State *L);
}

} // namespace silk
