#include "bridge.h"

#include "appmanager/appmanager.h"
#include "savedsignin.h"

Bridge::Bridge(QObject *parent)
    : QObject(parent)
    , saved_sign_in_(new SavedSignIn(
          [] { return pennaro::AppManager::GetInstance()->GetSettingStore(); }, this))
{
}

void Bridge::guestLogin()
{
    pennaro::AppManager::GetInstance()->GuestLogin();
}

void Bridge::logout()
{
    pennaro::AppManager::GetInstance()->logout();
}

bool Bridge::isGuest() const
{
    return pennaro::AppManager::GetInstance()->IsGuest();
}

void Bridge::setUserPassword(const QString &username, const QString &password)
{
    saved_sign_in_->save(username, password);
}

QString Bridge::getUserPassword()
{
    return saved_sign_in_->load();
}
