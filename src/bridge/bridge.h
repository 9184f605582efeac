#pragma once

#include <QObject>
#include <QString>

class SavedSignIn;

// The QML facade (context property "bridge" of every engine): the screens'
// way into notebooks, pages, sign-in and settings. Made once during start-up
// without a parent and kept for the life of the process; it holds no state
// of its own. The rest of its invokables arrive with the shell's facade
// work. Main thread only.
class Bridge : public QObject
{
    Q_OBJECT
public:
    explicit Bridge(QObject *parent = nullptr);

    // Sign-in and logout through the application manager.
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
    SavedSignIn *saved_sign_in_;
};
