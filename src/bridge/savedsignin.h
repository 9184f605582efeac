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
    // Asks the secret service for the kept password; loaded() follows, queued
    // when it is known already. Never waits: a nested event loop here would
    // run other events (even the old screens' deletion) under the caller.
    void fetch();
    bool isLoaded() const { return loaded_; }
    // "<phone>\n<password>" as the login screen splits it, from what is known
    // now: the password part is empty when none is kept or it is not read
    // yet; "" when neither is.
    QString load() const;

signals:
    // The secret service's answer to save(): whether a password is kept now.
    void passwordStored(bool kept);
    // The answer to fetch().
    void loaded();

private:
    void takeAnswer(const QString &password);

    std::function<SettingStore *()> settings_;
    QString password_;
    bool loaded_ = false;
    bool fetching_ = false;
    // A save supersedes an answer to an earlier fetch still under way.
    int generation_ = 0;
};
