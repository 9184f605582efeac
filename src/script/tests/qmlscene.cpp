/*
 * While a scene object lives, the script libraries look up objects in one QML tree, and the given
 * engine is the host's engine; the destructor undoes both. A lookup by name checks the root, then
 * its descendants. A lookup by id scans the root and every descendant for a matching unique_id
 * property. Load creates an object from a test QML file and records a failure if it cannot.
 */
#include "qmlscene.h"

#include "qmlobject.h"
#include "scripthost.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

namespace silk::test {

QString QmlTestFile(const QString &name)
{
    return QStringLiteral(PENNARO_SCRIPT_QML "/") + name;
}

QmlTestScene::QmlTestScene(QQmlEngine *engine, QObject *root)
    : root_(root)
{
    // Both lambdas capture this, which is why the destructor clears the finder.
    SetQmlObjectFinder({
        [this](const QString &name) { return find(name); },
        [this](qint64 id) { return findByUniqueId(id); },
    });
    ScriptHost host;
    host.engine = [engine] { return engine; };
    SetScriptHost(std::move(host));
}

QmlTestScene::~QmlTestScene()
{
    SetScriptHost({});
    SetQmlObjectFinder({});
}

std::unique_ptr<QObject> QmlTestScene::Load(QQmlEngine *engine, const QString &name)
{
    QQmlComponent component(engine, QUrl::fromLocalFile(QmlTestFile(name)));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

QObject *QmlTestScene::find(const QString &name) const
{
    // The root is checked separately because findChild searches only below it.
    if (root_->objectName() == name)
        return root_;
    return root_->findChild<QObject *>(name);
}

QObject *QmlTestScene::findByUniqueId(qint64 id) const
{
    QList<QObject *> objects = root_->findChildren<QObject *>();
    // The root is prepended so it is compared too, and the first match wins. An object without
    // unique_id gives 0 from toLongLong, so id 0 matches the first such object.
    objects.prepend(root_);
    for (QObject *object : objects) {
        if (object->property("unique_id").toLongLong() == id)
            return object;
    }
    return nullptr;
}

} // namespace silk::test
