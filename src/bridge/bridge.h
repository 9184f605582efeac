#pragma once

#include <QObject>
#include <QString>

#include <functional>

class NoteContext;
class QQmlApplicationEngine;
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
    // Ends the program normally.
    std::function<void()> exit;
    // The page controller of the current QML engine (replaced at logout);
    // null before it exists.
    std::function<NoteContext *()> noteContext;
    // The QML engine of the screens; null before it exists.
    std::function<QQmlApplicationEngine *()> engine;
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

    // The main window's page editor and page choice, through the page
    // controller: bind the editor of the window's view, show a page, save
    // the open page. Nothing happens before the controller exists.
    Q_INVOKABLE void onMainWindowCompleted(QObject *main_window);
    Q_INVOKABLE void onSectionChange(int course_id, int chapter_id, int section_id);
    Q_INVOKABLE void saveDocument();
    // Saves the open page, then ends the program.
    Q_INVOKABLE void exit();
    // Opens the page in a window of its own (the screen
    // "qrc:/qml/app/StandaloneMarkdownWindow.qml", a child of the main
    // window); nothing while the engine shows no window.
    Q_INVOKABLE void openStandaloneMarkdownWindow(int section_id);

    SavedSignIn *savedSignIn() const { return saved_sign_in_; }

signals:
    // A sync run's progress (done of total, total being 100) and its end;
    // the loading screen opens the main window on the end.
    void doNetSyncProgress(uint done, uint total);
    void doNetSyncOver();

private:
    NoteContext *noteContext() const;

    BridgeActions actions_;
    SavedSignIn *saved_sign_in_;
};
