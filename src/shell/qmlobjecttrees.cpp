/*
 * Lists the QML object trees of an engine and searches them. QmlObjectTrees takes the engine's
 * root objects and adds the engine's top-level windows that no root already holds. The two finders
 * walk that list in order and return the first match.
 */
#include "qmlobjecttrees.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QVariant>
#include <QWindow>

namespace {

bool HeldByAny(const QList<QObject *> &trees, QObject *object)
{
    // Walks up the parent chain, so a window anywhere inside a listed tree counts as held.
    for (QObject *up = object; up; up = up->parent()) {
        if (trees.contains(up))
            return true;
    }
    return false;
}

QObject *FindByUniqueId(QObject *object, qint64 id)
{
    const QVariant value = object->property("unique_id");
    bool ok = false;
    // `ok` is checked because toLongLong gives 0 on failure; a non-numeric property never matches
    // id 0.
    if (value.isValid() && value.toLongLong(&ok) == id && ok)
        return object;
    for (QObject *child : object->children()) {
        if (QObject *found = FindByUniqueId(child, id))
            return found;
    }
    return nullptr;
}

} // namespace

QList<QObject *> QmlObjectTrees(QQmlApplicationEngine *engine)
{
    if (!engine)
        return {};
    QList<QObject *> trees = engine->rootObjects();
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // Windows not made by this engine are left out, since qmlEngine gives them another engine
        // or null.
        if (qmlEngine(window) == engine && !HeldByAny(trees, window))
            trees.append(window);
    }
    return trees;
}

QObject *FindQmlObjectNamed(QQmlApplicationEngine *engine, const QString &name)
{
    for (QObject *root : QmlObjectTrees(engine)) {
        if (root->objectName() == name)
            return root;
        // findChild searches all descendants, not only direct children.
        if (QObject *child = root->findChild<QObject *>(name))
            return child;
    }
    return nullptr;
}

QObject *FindQmlObjectWithUniqueId(QQmlApplicationEngine *engine, qint64 id)
{
    for (QObject *root : QmlObjectTrees(engine)) {
        if (QObject *found = FindByUniqueId(root, id))
            return found;
    }
    return nullptr;
}
