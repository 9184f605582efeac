/*
 * Implements the sign-in, account, connection and page-controller parts of the QML facade. Almost
 * every method forwards to a function held in actions_, and does nothing or answers 0, null or ""
 * when that function is empty. A token sign-in goes through SignInRetry, which is given a test for
 * a connected client (state 2) and a callback that passes the login on to the sync client. The
 * saved sign-in is delegated to SavedSignIn, whose loaded signal is relayed as userPasswordLoaded.
 * Every object handed to QML that the application owns is marked C++-owned first.
 */
#include "bridge.h"

#include <QDebug>
#include <QFileInfo>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariant>

#include "core/processhooks.h"
#include "core/scripteventhook.h"
#include "notecontext.h"
#include "savedsignin.h"
#include "standalonewindowmanager.h"
#include "signinretry.h"
#include "viewrecords.h"

namespace {

// The user and profile are the application's: QML must never collect them.
QObject *KeepFromQml(QObject *object)
{
    // A null object passes through unchanged, so callers can wrap an empty action's result
    // directly.
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

// Stores `value` in the record's property when it differs; true when it did.
bool StoreChanged(QObject *record, const char *name, const QVariant &value)
{
    // Uses QVariant equality; a name the record does not declare reads as an invalid QVariant, so
    // it counts as changed and setProperty adds it as a dynamic property.
    if (record->property(name) == value)
        return false;
    record->setProperty(name, value);
    return true;
}

// A limit in bytes, compared with the file's size from QFileInfo.
constexpr qint64 kHeadImageLimit = 512000;

} // namespace

Bridge::Bridge(BridgeActions actions, QObject *parent)
    : QObject(parent)
    , actions_(std::move(actions))
    , saved_sign_in_(new SavedSignIn(actions_.settingStore, this))
    , sign_in_retry_(new SignInRetry(
          [this] { return actions_.sync.state && actions_.sync.state() == 2; },
          [this](const SignInRetry::Login &login) {
              // A missing state function makes the retry's test read as not connected, and a
              // missing login function makes each attempt do nothing.
              if (actions_.sync.login)
                  actions_.sync.login(login.token, login.is_register, login.phone, login.nickname);
          },
          this))
{
    // The facade's own signal is emitted whenever SavedSignIn reports the secret service's answer.
    connect(saved_sign_in_, &SavedSignIn::loaded, this, &Bridge::userPasswordLoaded);
}

Bridge::~Bridge() = default;

// ---- Sign-in ----------------------------------------------------------------

void Bridge::sendLogin(
    const QString &token, int is_register, const QString &phone, const QString &nickname)
{
    sign_in_retry_->start({ token, is_register, phone, nickname });
}

void Bridge::guestLogin()
{
    // Cancels a pending token retry so that it cannot sign in over the guest session.
    sign_in_retry_->cancel();
    if (actions_.guestLogin)
        actions_.guestLogin();
}

void Bridge::logout()
{
    // A retry still pending would sign the user back in.
    sign_in_retry_->cancel();
    if (actions_.logout)
        actions_.logout();
}

bool Bridge::isGuest() const
{
    return pennaro::IsGuestSession();
}

void Bridge::showLogoutDialog()
{
    if (actions_.app.createStandaloneWindow)
        actions_.app.createStandaloneWindow(QUrl(QStringLiteral("qrc:/qml/app/LogoutConfirmDialog.qml")));
}

bool Bridge::checkUserAndLogin()
{
    // Always false.
    return false;
}

void Bridge::setUserPassword(const QString &username, const QString &password)
{
    saved_sign_in_->save(username, password);
}

QString Bridge::getUserPassword()
{
    return saved_sign_in_->load();
}

void Bridge::loadUserPassword()
{
    saved_sign_in_->fetch();
}

// ---- Account ----------------------------------------------------------------

QObject *Bridge::getUser()
{
    return KeepFromQml(actions_.app.user ? actions_.app.user() : nullptr);
}

QObject *Bridge::getUserExt()
{
    return KeepFromQml(actions_.app.userExt ? actions_.app.userExt() : nullptr);
}

void Bridge::updateUser(const QString &nickname)
{
    QObject *user = getUser();
    // An empty nickname is refused before anything is stored; an unchanged one stores nothing and
    // sends nothing.
    if (!user || nickname.isEmpty() || !StoreChanged(user, "nickname", nickname))
        return;
    if (actions_.sync.sendUpdateUserNickname)
        actions_.sync.sendUpdateUserNickname(nickname);
}

void Bridge::updateUserExt(const QString &real_name, int sex, const QString &sig, int age)
{
    QObject *ext = getUserExt();
    if (!ext)
        return;
    // Every value is compared and stored; one that differed sends the whole
    // profile once.
    bool changed = StoreChanged(ext, "real_name", real_name);
    // StoreChanged comes before `|| changed` so that the short circuit never skips storing a
    // value; written the other way, a changed real_name would leave sex, sig and age unstored.
    changed = StoreChanged(ext, "sex", sex) || changed;
    changed = StoreChanged(ext, "sig", sig) || changed;
    changed = StoreChanged(ext, "age", age) || changed;
    if (!changed || !actions_.sync.sendUpdateUserExt)
        return;
    // Head image and phone are sent as the profile already holds them; note that the argument
    // order puts sig before sex, unlike this method's parameters.
    actions_.sync.sendUpdateUserExt(ext->property("real_name").toString(),
        ext->property("sig").toString(), ext->property("sex").toInt(),
        ext->property("head_image").toString(), ext->property("phone").toString(),
        ext->property("age").toInt());
}

int Bridge::getUserCount()
{
    return actions_.app.userCount ? actions_.app.userCount() : 0;
}

int Bridge::getNetworkDelay()
{
    // Always 0.
    return 0;
}

int Bridge::getProgress()
{
    // The 64-bit progress is narrowed to int.
    return actions_.sync.progress ? static_cast<int>(actions_.sync.progress()) : 0;
}

QList<QObject *> Bridge::getMessages()
{
    QList<QObject *> messages = actions_.sync.messages ? actions_.sync.messages() : QList<QObject *>();
    // Each message is kept C++-owned so that the JavaScript garbage collector never deletes it.
    for (QObject *message : messages)
        KeepFromQml(message);
    return messages;
}

void Bridge::onCreateMessagePanel(QObject *panel)
{
    if (actions_.app.setMessagePanel)
        actions_.app.setMessagePanel(panel);
    if (actions_.sync.sendGetMessages)
        actions_.sync.sendGetMessages();
}

void Bridge::sendMessage(int receiverId, const QString &message)
{
    if (actions_.sync.sendUserMessage)
        actions_.sync.sendUserMessage(receiverId, message);
}

// ---- Connection and events ----------------------------------------------------

void Bridge::reconnect()
{
    if (actions_.sync.reconnect)
        actions_.sync.reconnect();
}

void Bridge::onAppActive()
{
    // Reconnects only from state 0; connecting or connected states are left alone, and a missing
    // state function never reconnects.
    if (actions_.sync.state && actions_.sync.state() == 0)
        reconnect();
}

void Bridge::sendEvent(const QString &name, const QString &json_parameters)
{
    pennaro::DispatchScriptEvent(name, json_parameters);
}

void Bridge::closeWindow(const QString &object_name)
{
    QObject *object = actions_.app.findQmlObject ? actions_.app.findQmlObject(object_name) : nullptr;
    // An unknown name or a missing finder does nothing.
    if (object)
        deleteQmlMade(object, "closeWindow");
}

void Bridge::deleteQmlMade(QObject *object, const char *caller)
{
    // Context objects such as "bridge" have no QML context of their own:
    // deleting one would leave every screen with a dangling property.
    if (!object || !qmlContext(object)) {
        qWarning() << "[Bridge]" << caller << "refused: not an object made by QML" << object;
        return;
    }
    // deleteLater defers the deletion to the event loop, so the object is not destroyed while the
    // QML handler that asked for it is still running.
    object->deleteLater();
}

QString Bridge::uploadHeadImage(const QString &path)
{
    // A file: URL becomes a local path as the platform writes it.
    const QUrl url(path);
    const QString local = url.isLocalFile() ? url.toLocalFile() : path;
    // A missing file reads as size 0, so it passes the limit and is then reported as a null image.
    const qint64 size = QFileInfo(local).size();
    if (size <= kHeadImageLimit) {
        if (QImage(local).isNull())
            qWarning() << "image is null";
    } else {
        qWarning() << "size limit:" << size;
    }
    // The answer is "" whatever the checks found.
    return QString();
}

// ---- Page controller --------------------------------------------------------

NoteContext *Bridge::noteContext() const
{
    return actions_.noteContext ? actions_.noteContext() : nullptr;
}

void Bridge::onMainWindowCompleted(QObject *main_window)
{
    if (NoteContext *context = noteContext())
        context->bindMainWindow(main_window);
}

void Bridge::onSectionChange(int course_id, int chapter_id, int section_id)
{
    if (NoteContext *context = noteContext())
        context->changeSection(course_id, chapter_id, section_id);
}

void Bridge::saveDocument()
{
    if (NoteContext *context = noteContext())
        context->saveSectionContent();
}

void Bridge::exit()
{
    // Quitting must not lose what the open page holds.
    saveDocument();
    if (actions_.exit)
        actions_.exit();
}

void Bridge::openStandaloneMarkdownWindow(int section_id)
{
    QQmlApplicationEngine *engine = actions_.app.engine ? actions_.app.engine() : nullptr;
    // Needs an engine that already shows a root window, since the new window is made relative to
    // it.
    if (!engine || engine->rootObjects().isEmpty())
        return;
    // qobject_cast gives null when the made object is not a QQuickWindow, and then nothing is
    // opened.
    auto *window = qobject_cast<QQuickWindow *>(
        CreateQmlWindow(engine, QUrl(QStringLiteral("qrc:/qml/app/StandaloneMarkdownWindow.qml"))));
    if (window)
        silk::StandaloneWindowManager::instance()->open(section_id, window, noteContext());
}
