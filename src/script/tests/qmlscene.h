#pragma once

#include <QString>

#include <memory>

class QObject;
class QQmlEngine;

namespace silk::test {

// The QML file tests/data/qml/<name> as a URL.
QString QmlTestFile(const QString &name);

// One QML file made on a real engine, whose objects the script libraries
// find by name and unique id as the program finds its screens' objects, with
// the engine as the host's current engine. While it lives; main thread.
class QmlTestScene
{
public:
    // `root` is the scene's root object (not owned); see Load for making one.
    QmlTestScene(QQmlEngine *engine, QObject *root);
    ~QmlTestScene();
    QmlTestScene(const QmlTestScene &) = delete;
    QmlTestScene &operator=(const QmlTestScene &) = delete;

    // The object made from tests/data/qml/<name>; null after a test failure
    // with the component's errors.
    static std::unique_ptr<QObject> Load(QQmlEngine *engine, const QString &name);

    QObject *find(const QString &name) const;
    QObject *findByUniqueId(qint64 id) const;

private:
    QObject *root_;
};

} // namespace silk::test
