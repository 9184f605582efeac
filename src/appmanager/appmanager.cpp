#include "appmanager.h"

#include "logmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QThread>

namespace pennaro {

namespace {

QObject *FindByUniqueId(QObject *object, qint64 id)
{
    const QVariant value = object->property("unique_id");
    bool ok = false;
    if (value.isValid() && value.toLongLong(&ok) == id && ok)
        return object;
    for (QObject *child : object->children()) {
        if (QObject *found = FindByUniqueId(child, id))
            return found;
    }
    return nullptr;
}

} // namespace

AppManager::AppManager()
    : log_manager_(new LogManager())
{
}

AppManager *AppManager::GetInstance()
{
    static AppManager *instance = new AppManager();
    return instance;
}

QObject *AppManager::FindQmlObject(const QString &name) const
{
    if (!engine_)
        return nullptr;
    for (QObject *root : engine_->rootObjects()) {
        if (root->objectName() == name)
            return root;
        if (QObject *child = root->findChild<QObject *>(name))
            return child;
    }
    return nullptr;
}

QObject *AppManager::FindQmlObjectByUniqueId(qint64 id) const
{
    if (!engine_)
        return nullptr;
    for (QObject *root : engine_->rootObjects()) {
        if (QObject *found = FindByUniqueId(root, id))
            return found;
    }
    return nullptr;
}

void AppManager::CreateStandaloneWindow(const QUrl &url)
{
    if (!engine_)
        return;
    const QList<QObject *> roots = engine_->rootObjects();
    QObject *parent = roots.isEmpty() ? nullptr : roots.first();
    QQmlComponent component(engine_, url, parent);
    QObject *object = component.create();
    if (!object) {
        qWarning() << "create standalone window failed:" << component.errorString();
        return;
    }
    if (parent)
        object->setParent(parent);
}

qint64 AppManager::GenerateId(const QString &list_key)
{
    if (id_generator_for_testing_)
        return id_generator_for_testing_(list_key);
    qWarning() << "[AppManager] GenerateId: no free-id pool for" << list_key;
    return 0;
}

void AppManager::SetIdGeneratorForTesting(std::function<qint64(const QString &)> generator)
{
    id_generator_for_testing_ = std::move(generator);
}

void AppManager::setQmlTheme(QObject *theme)
{
    qDebug() << "[AppManager] setQmlTheme" << theme;
    if (exiting_)
        return;
    disconnect(qml_theme_destroyed_);
    if (theme) {
        qml_theme_destroyed_ = connect(
            theme, &QObject::destroyed, this,
            [this](QObject *object) {
                qDebug() << "[AppManager] qml_theme destroyed" << object;
                qml_theme_ = nullptr;
            },
            Qt::DirectConnection);
    }
    qml_theme_ = theme;
}

QObject *AppManager::getQmlTheme() const
{
    if (!qml_theme_)
        qWarning() << "[AppManager] getQmlTheme null";
    return qml_theme_;
}

void AppManager::Exit()
{
    qDebug() << "app normal exit.";
    QuitEventLoop();
}

void AppManager::ExitAbnormal(QString reason)
{
    qWarning().noquote() << "App exit abnormal.Reason is " + reason;
    QuitEventLoop();
}

void AppManager::QuitEventLoop()
{
    if (engine_)
        engine_->deleteLater();
    exiting_ = 1;
    if (!QCoreApplication::instance())
        return;
    // A quit before the event loop runs would be lost; a queued one is seen
    // as soon as the loop starts.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
    else
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace pennaro
