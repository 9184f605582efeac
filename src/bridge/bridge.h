#pragma once

#include <QObject>
#include <QString>

#include <functional>

class SavedSignIn;
class SettingStore;

// What the facade asks of the application manager, which fills it when it
// makes the facade.
struct BridgeActions
{
    // The global settings store (where the saved sign-in keeps the phone).
    std::function<SettingStore *()> settingStore;
    std::function<void()> guestLogin;
    std::function<void()> logout;
};

// The QML facade (context property "bridge" of every engine): the screens'
// way into notebooks, pages, sign-in and settings. Made once during start-up
// without a parent and kept for the life of the process; it holds no state
// of its own. The rest of its invokables arrive with the shell's facade
// work. Main thread only.
class Bridge : public QObject
{
    Q_OBJECT
public:
    explicit Bridge(BridgeActions actions, QObject *parent = nullptr);

    // Sign-in and logout through the actions; isGuest reads the process's
    // guest flag (pennaro::IsGuestSession).
    Q_INVOKABLE void guestLogin();
    Q_INVOKABLE void logout();
    Q_INVOKABLE bool isGuest() const;

    // The saved sign-in of the login screen: the phone in the global
    // settings store, the password in the desktop's secret service only (not
    // kept where none runs). getUserPassword answers "<phone>\n<password>",
    // "" when nothing is saved.
    Q_INVOKABLE void setUserPassword(const QString &username, const QString &password);
    Q_INVOKABLE QString getUserPassword();

    SavedSignIn *savedSignIn() const { return saved_sign_in_; }

private:
    BridgeActions actions_;
    SavedSignIn *saved_sign_in_;
};
