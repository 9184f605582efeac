#pragma once

#include <QList>
#include <QString>

class QObject;
class QQmlApplicationEngine;

// Where the program's QML objects live: the engine's root objects in load
// order, then every top-level window made in the engine that none of them
// holds (a window made while the engine had no root object, a window a
// screen made without a parent). Lookups by name or by "unique_id" search
// these trees in this order, so an object is found whatever made its
// window. Main thread only.
QList<QObject *> QmlObjectTrees(QQmlApplicationEngine *engine);

// The tree's root itself when it bears the name, else its first descendant
// of that name, in the order of the trees; null when none does.
QObject *FindQmlObjectNamed(QQmlApplicationEngine *engine, const QString &name);

// Depth first through the trees in order (an object, then its children): the
// first object whose dynamic property "unique_id" is set and equals `id`.
QObject *FindQmlObjectWithUniqueId(QQmlApplicationEngine *engine, qint64 id);
