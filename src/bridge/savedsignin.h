#pragma once

#include <QObject>
#include <QString>

#include <functional>

class SettingStore;

// The login screen's saved sign-in. The phone (not secret) goes to the global
// settings store under "phone"; the password goes to the desktop's secret
// service only, never to a file of ours. Where no secret service answers,
// the password is not kept and the user types it again. Main thread only.
class SavedSignIn : public QObject
{
    Q_OBJECT
public:
    // `settings` is looked up at each call: it may be made after this object.
    explicit SavedSignIn(std::function<SettingStore *()> settings, QObject *parent = nullptr);

    // Keeps both; an empty password removes the kept one. The secret service
    // answers later: passwordStored reports the outcome.
    void save(const QString &phone, const QString &password);
    // "<phone>\n<password>" as the login screen splits it; the password part
    // is empty when none is kept; "" when neither is.
    QString load();

signals:
    // The secret service's answer to save(): whether a password is kept now.
    void passwordStored(bool kept);

private:
    QString readPassword();

    std::function<SettingStore *()> settings_;
};
