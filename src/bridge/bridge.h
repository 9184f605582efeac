#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>

class BaseTextEdit;
class NoteContext;
class QQmlApplicationEngine;
class SavedSignIn;
class SettingStore;
class SignInRetry;

namespace pennaro {
class Chapter;
class SectionLog;
}

// The sync client as the facade uses it (the client lives in a library
// above the shell). Empty functions read as a client that is absent.
struct BridgeSyncActions
{
    // Connection state: 0 disconnected, 1 connecting, 2 connected.
    std::function<int()> state;
    std::function<void(const QString &token, int is_register, const QString &phone,
        const QString &nickname)>
        login;
    std::function<void()> reconnect;
    std::function<qint64()> progress;
    // The account messages to the server.
    std::function<void()> sendGetMessages;
    std::function<void(int receiver_id, const QString &message)> sendUserMessage;
    std::function<void(const QString &nickname)> sendUpdateUserNickname;
    std::function<void(const QString &real_name, const QString &sig, int sex,
        const QString &head_image, const QString &phone, int age)>
        sendUpdateUserExt;
    // The messages received, newest first; application-owned.
    std::function<QList<QObject *>()> messages;
};

// The records and windows of the application manager.
struct BridgeAppActions
{
    // The signed-in user (pennaro::User) and the profile (pennaro::UserExt),
    // application-owned; null when there is none.
    std::function<QObject *()> user;
    std::function<QObject *()> userExt;
    // Online users last reported by the server.
    std::function<int()> userCount;
    std::function<void(QObject *panel)> setMessagePanel;
    std::function<void(const QString &theme_name)> changeTheme;
    std::function<void(QObject *theme)> setQmlTheme;
    // Forgets the theme when it is the registered one.
    std::function<void(QObject *theme)> releaseQmlTheme;
    // The current QML engine; null before start-up made it.
    std::function<QQmlApplicationEngine *()> engine;
    std::function<QObject *(const QString &name)> findQmlObject;
    std::function<void(const QUrl &url)> createStandaloneWindow;
};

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
    BridgeSyncActions sync;
    BridgeAppActions app;
};

// The QML facade (context property "bridge" of every engine): the screens'
// way into notebooks, pages, sign-in and settings. Made once during start-up
// without a parent and kept for the life of the process; it keeps no state
// of its own but the pending sign-in retry. Main thread only.
//
// Lists and records it returns are copies owned by the JavaScript engine;
// the user, profile and messages stay the application's. Questions and
// boxes go through the notifier seam (core/notifier.h). Input from QML is
// checked: unknown ids, a position outside the document, a null editor or
// event do nothing.
class Bridge : public QObject
{
    Q_OBJECT
public:
    explicit Bridge(BridgeActions actions, QObject *parent = nullptr);
    ~Bridge() override;

    // ---- Notebooks, sections and pages (bridgenotes.cpp) ------------------
    Q_INVOKABLE QList<QObject *> getCourses();
    Q_INVOKABLE QList<QObject *> getChapters(int course_id);
    Q_INVOKABLE QList<QObject *> getSections(int course_id, int chapter_id);
    Q_INVOKABLE QString getCourseName(int course_id);
    // The section of that id in any notebook.
    Q_INVOKABLE QString getChapterName(int chapter_id);
    Q_INVOKABLE QString getSectionName(int chapter_id, int section_id);
    Q_INVOKABLE QString getSectionDesc(int chapter_id, int section_id);
    // SearchNode hits for the query.
    Q_INVOKABLE QVariantList getSearchs(const QString &input);
    // New records with the text table's default names, in the page
    // controller's open notebook and section; null when nothing was added.
    Q_INVOKABLE QObject *addCourse();
    Q_INVOKABLE QObject *addChapter();
    Q_INVOKABLE QObject *addSection();
    // As addSection(); a non-empty title names the page and gives it the
    // content, saved and sent.
    Q_INVOKABLE QObject *addSection(const QString &title, const QString &content);
    Q_INVOKABLE QObject *addQuickSection();
    // Only empty notebooks and sections are deleted (else a box says why);
    // a page is deleted without asking, and when it is the open page it is
    // closed first.
    Q_INVOKABLE bool deleteCourse(int course_id);
    Q_INVOKABLE bool deleteChapter(int chapter_id);
    // Whether deleteCourse or deleteChapter would delete the record; when it
    // is not empty the box says why, so that the screens refuse before they
    // ask for a confirmation. False for an unknown record, without a box.
    Q_INVOKABLE bool mayDeleteCourse(int course_id);
    Q_INVOKABLE bool mayDeleteChapter(int chapter_id);
    Q_INVOKABLE bool deleteSection(int section_id);
    // Asks OK or Cancel through the notifier seam and calls `answer` with
    // true or false once the user has answered, always after this returns;
    // not at all when the asking engine has gone meanwhile.
    Q_INVOKABLE void askConfirm(const QString &title, const QString &text, const QJSValue &answer);
    // Asks for the new name; returns it, "" when cancelled or empty.
    Q_INVOKABLE QString renameCourse(int course_id);
    Q_INVOKABLE QString renameChapter(int chapter_id);
    Q_INVOKABLE QString renameSection(int section_id);
    // A drag in a list: the record's new neighbours above and below (0 for
    // none), all of one container.
    Q_INVOKABLE void moveChapter(int chapter_id, int chapter_up_id, int chapter_down_id);
    Q_INVOKABLE void moveSection(int section_id, int section_up_id, int section_down_id);
    Q_INVOKABLE void onSelectCourse(int course_id);

    // The main window's page editor and page choice, through the page
    // controller: bind the editor of the window's view, show a page, save
    // the open page. Nothing happens before the controller exists.
    Q_INVOKABLE void onMainWindowCompleted(QObject *main_window);
    Q_INVOKABLE void onSectionChange(int course_id, int chapter_id, int section_id);
    Q_INVOKABLE void saveDocument();

    // ---- Account, sign-in and sync (bridge.cpp) ---------------------------
    // Sign-in with a token, retried while the connection is down (see
    // SignInRetry); a newer call or logout cancels a pending retry.
    Q_INVOKABLE void sendLogin(
        const QString &token, int is_register, const QString &phone, const QString &nickname);
    // Sign-in and logout through the actions; isGuest reads the process's
    // guest flag (pennaro::IsGuestSession).
    Q_INVOKABLE void guestLogin();
    Q_INVOKABLE void logout();
    Q_INVOKABLE bool isGuest() const;
    Q_INVOKABLE void showLogoutDialog();
    Q_INVOKABLE bool checkUserAndLogin();
    Q_INVOKABLE QObject *getUser();
    Q_INVOKABLE QObject *getUserExt();
    // Stored and sent only when they differ from what the user has.
    Q_INVOKABLE void updateUser(const QString &nickname);
    Q_INVOKABLE void updateUserExt(const QString &real_name, int sex, const QString &sig, int age);
    Q_INVOKABLE int getUserCount();
    Q_INVOKABLE int getNetworkDelay();
    Q_INVOKABLE int getProgress();
    Q_INVOKABLE QList<QObject *> getMessages();
    Q_INVOKABLE void onCreateMessagePanel(QObject *panel);
    Q_INVOKABLE void sendMessage(int receiverId, const QString &message);
    Q_INVOKABLE void reconnect();
    Q_INVOKABLE void onAppActive();
    // Broadcasts the event to the extensions.
    Q_INVOKABLE void sendEvent(const QString &name, const QString &json_parameters);
    // Deletes the QML-made object of that name; nothing for any other.
    Q_INVOKABLE void closeWindow(const QString &object_name);
    // Checks an avatar picture; nothing is uploaded. Always "".
    Q_INVOKABLE QString uploadHeadImage(const QString &path);

    // The saved sign-in of the login screen: the phone in the global
    // settings store, the password in the desktop's secret service only (not
    // kept where none runs). getUserPassword answers "<phone>\n<password>",
    // "" when nothing is saved. The secret service answers later:
    // loadUserPassword asks it, userPasswordLoaded says the password is known,
    // and until then getUserPassword holds the phone only.
    Q_INVOKABLE void setUserPassword(const QString &username, const QString &password);
    Q_INVOKABLE QString getUserPassword();
    Q_INVOKABLE void loadUserPassword();

    // Saves the open page, then ends the program.
    Q_INVOKABLE void exit();
    // Opens the page in a window of its own (the screen
    // "qrc:/qml/app/StandaloneMarkdownWindow.qml", a child of the main
    // window); nothing while the engine shows no window.
    Q_INVOKABLE void openStandaloneMarkdownWindow(int section_id);

    // ---- History, editing aids and settings (bridgeeditor.cpp) ------------
    // The open page's versions rebuilt from its history, newest first.
    Q_INVOKABLE QList<QObject *> getSectionDiffs();
    // The open page's snapshots, newest first.
    Q_INVOKABLE QList<QObject *> getSectionHistory();
    Q_INVOKABLE QString readableDiff(const QString &diff);
    // Loads the text into the editor as the open page's new text; refused
    // for any other page.
    Q_INVOKABLE void restoreSectionContent(int section_id, const QString &text);
    Q_INVOKABLE void openHistory();

    Q_INVOKABLE bool copyMarkdown();
    Q_INVOKABLE void copyRawMarkdown();
    Q_INVOKABLE void copyFrameText(QObject *text_edit, int frame_position);
    Q_INVOKABLE void formatCodeText(QObject *text_edit, int frame_position);
    Q_INVOKABLE void formatContent();
    Q_INVOKABLE QString markdownToPlainText(const QString &markdown);
    Q_INVOKABLE void makeEditorEnterRead();
    Q_INVOKABLE void updateTextEdit();

    Q_INVOKABLE void onFindTextChanged(const QString &text);
    Q_INVOKABLE void onFindMoveUp();
    Q_INVOKABLE void onFindMoveDown();
    Q_INVOKABLE void onFinderClose();
    Q_INVOKABLE int getFinderMaxIndex();
    Q_INVOKABLE int getFinderSelectIndex();

    Q_INVOKABLE QString getShortcut(const QString &action);
    Q_INVOKABLE QString getKeysName(QObject *event);
    Q_INVOKABLE bool isShortcutExist(const QString &shortcut);
    // Whether the binding was stored: a combination without a modifier, or
    // one still being typed (ending in "+"), is refused.
    Q_INVOKABLE bool updateShortcut(const QString &action, const QString &shortcut);

    Q_INVOKABLE void changeTheme(const QString &theme_name);
    Q_INVOKABLE void onQmlThemeCreate(QObject *theme);
    Q_INVOKABLE void onQmlThemeDestroy(QObject *theme);
    Q_INVOKABLE void setMarkdownFont(double fontPixelSize, const QString &family);
    Q_INVOKABLE double getMarkdownFontSize();
    Q_INVOKABLE QString getMarkdownFontFamily();
    Q_INVOKABLE void openFontSetting();

    Q_INVOKABLE QString getAppVersion();
    Q_INVOKABLE void checkVersionWithDev(const QString &version_number);
    // Downloads and starts nothing here (see bridgeeditor.cpp).
    Q_INVOKABLE void downloadVersion(
        QObject *text_progress, const QString &link, const QString &md5, int file_size);

    Q_INVOKABLE void openQmlWindow(const QString &url);
    Q_INVOKABLE QObject *getQmlObject(const QString &name);
    // Deletes an object QML made; nothing for any other.
    Q_INVOKABLE void deleteObject(QObject *obj);
    Q_INVOKABLE void clearQmlCache();
    Q_INVOKABLE int getQmlNodeCount();
    Q_INVOKABLE int getQmlRectangleNodeCount();
    Q_INVOKABLE int getOsgNodeCount();
    Q_INVOKABLE int getFps();
    Q_INVOKABLE bool isDebug();
    Q_INVOKABLE QString getDeviceType();
    Q_INVOKABLE bool isMac();
    Q_INVOKABLE void vibrate(int value);
    Q_INVOKABLE void sleep(uint ms);

    SavedSignIn *savedSignIn() const { return saved_sign_in_; }
    SignInRetry *signInRetry() const { return sign_in_retry_; }

signals:
    // The answer to loadUserPassword: getUserPassword now holds the password.
    void userPasswordLoaded();
    // Declared for the screens; the reply to a sent message is a box.
    void sendMessageReply();
    // A sync run's end, and its progress (done of total, total being 100);
    // the loading screen opens the main window on the end.
    void doNetSyncOver();
    void doNetSyncProgress(uint done, uint total);
    // A notebook, section or page was added, deleted, renamed or moved here:
    // the counts and names the screens show may have changed.
    void notebooksChanged();

private:
    NoteContext *noteContext() const;
    // The section of the open notebook, where the section list shows it.
    pennaro::Chapter *chapterOfOpenNotebook(int chapter_id) const;
    BaseTextEdit *mainEditor() const;
    // Asks for a new name (the text table's `label_key`), starting from
    // `current`; `apply` runs with a non-empty confirmed name. Returns that
    // name when the answer came at once, else "".
    QString askName(const QString &label_key, const QString &current,
        const std::function<void(const QString &name)> &apply);
    // Deletes the object only when QML made it.
    void deleteQmlMade(QObject *object, const char *caller);

    BridgeActions actions_;
    SavedSignIn *saved_sign_in_;
    SignInRetry *sign_in_retry_;
};
