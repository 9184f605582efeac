#pragma once

// What the script libraries reach above the script library: the page
// controller and its editor, the QML facade and engine, windows, the theme,
// settings, tasks, the sync connection and HTTP. The application manager fills
// it at start-up; tests fill it with their own parts. Each member is asked
// at every use, so objects the manager replaces (at logout) are seen at once.
//
// UI thread only: set it there, and call its members only there (the
// libraries reach them from their UI closures). An empty member reads as
// absent: null, 0, false or nothing done.

#include <QString>
#include <QtGlobal>

#include <functional>

class Option;
class QObject;
class QQmlEngine;

namespace silk {

class QmlMarkdown;
class TaskManager;

struct ScriptHost
{
    // The page controller: the open page id, its page choice through the main
    // window, and the rename of a page (stored and sent).
    std::function<qint64()> currentSectionId;
    std::function<void(int courseId, int chapterId, int sectionId)> openSection;
    std::function<void(qint64 sectionId, const QString &name)> setSectionName;
    // The facade's new page in the open section, named and filled; its QML
    // page object, or null when none was made.
    std::function<QObject *(const QString &name, const QString &content)> addSection;
    // The number of pages in all listed notebooks.
    std::function<int()> sectionCount;

    // The page controller's editor wrapper; null while none is bound.
    std::function<QmlMarkdown *()> editor;

    // Opens the QML file as a window (replacing an earlier window of it);
    // the window, or null.
    std::function<QObject *(const QString &path)> createWindow;
    // The QML theme object; null when there is none.
    std::function<QObject *()> qmlTheme;
    // The theme proxy's device scale.
    std::function<double()> themeScale;
    std::function<Option *()> option;
    std::function<TaskManager *()> taskManager;
    // Starts the sync connection unless it is connecting or connected.
    std::function<void()> startNet;
    // The QML engine of the screens, which logout replaces; null when none.
    std::function<QQmlEngine *()> engine;

    // HTTP through the program's client: http and https only, certificates
    // checked, a transfer time-out, no body in the log. `done` runs exactly
    // once, later, on the UI thread, with the HTTP status (0 when no answer
    // came) and the body ("" on any failure, a status of 400 and above
    // included). An empty member: nothing is sent.
    using HttpDone = std::function<void(int status, const QString &body)>;
    std::function<void(const QString &url, HttpDone done)> httpGet;
    // POST of the body as plain text, up to its first NUL.
    std::function<void(const QString &url, const QString &body, HttpDone done)> httpPost;

    // Runs a modal directory chooser and answers the absolute path of its
    // current directory when it closes; empty: RunDirectoryChooser(true).
    std::function<QString()> chooseDirectory;
};

void SetScriptHost(ScriptHost host);
const ScriptHost &GetScriptHost();

// The chooser `chooseDirectory` stands for by default: a modal directory
// chooser with no parent, caption, start directory or filter, showing only
// directories; the absolute path of its current directory when it closes,
// also when it was cancelled. `nativeDialog` false gives Qt's own dialog
// (tests drive it). UI thread.
QString RunDirectoryChooser(bool nativeDialog);

} // namespace silk
