#include "bridge.h"

#include "core/processhooks.h"
#include "notecontext.h"
#include "savedsignin.h"
#include "standalonewindowmanager.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

Bridge::Bridge(BridgeActions actions, QObject *parent)
    : QObject(parent)
    , actions_(std::move(actions))
    , saved_sign_in_(new SavedSignIn(actions_.settingStore, this))
{
}

void Bridge::guestLogin()
{
    if (actions_.guestLogin)
        actions_.guestLogin();
}

void Bridge::logout()
{
    if (actions_.logout)
        actions_.logout();
}

bool Bridge::isGuest() const
{
    return pennaro::IsGuestSession();
}

void Bridge::setUserPassword(const QString &username, const QString &password)
{
    saved_sign_in_->save(username, password);
}

QString Bridge::getUserPassword()
{
    return saved_sign_in_->load();
}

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
    QQmlApplicationEngine *engine = actions_.engine ? actions_.engine() : nullptr;
    if (!engine || engine->rootObjects().isEmpty())
        return;
    auto *window = qobject_cast<QQuickWindow *>(
        CreateQmlWindow(engine, QUrl(QStringLiteral("qrc:/qml/app/StandaloneMarkdownWindow.qml"))));
    if (window)
        silk::StandaloneWindowManager::instance()->open(section_id, window, noteContext());
}
