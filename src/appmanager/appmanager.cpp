#include "appmanager.h"

#include "logmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QThread>

#include "backup.h"
#include "freeidmanager.h"
#include "settingstore.h"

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

SettingStore *AppManager::GetSettingStore()
{
    if (!setting_store_)
        setting_store_ = new SettingStore;
    return setting_store_;
}

LeveldbStore *AppManager::GetUserStore() const
{
    return backup_ ? backup_->store() : nullptr;
}

void AppManager::SetBackup(Backup *backup)
{
    if (backup == backup_)
        return;
    ClearFreeIdManager();
    delete backup_;
    backup_ = backup;
}

FreeIdManager *AppManager::GetFreeIdManager()
{
    if (!free_id_manager_)
        free_id_manager_ = new FreeIdManager(free_id_client_, nullptr);
    return free_id_manager_;
}

void AppManager::ClearFreeIdManager()
{
    delete free_id_manager_;
    free_id_manager_ = nullptr;
}

qint64 AppManager::GenerateId(const QString &list_key)
{
    if (id_generator_for_testing_)
        return id_generator_for_testing_(list_key);
    return GetFreeIdManager()->GenerateId(list_key);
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
