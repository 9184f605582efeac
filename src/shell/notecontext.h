#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Option;
namespace pennaro {
class DiffWatcher;
}
namespace silk {
class QmlMarkdown;
}

// The page controller (QML context property "NoteContext"): opens, saves and
// closes pages in the main editor. Made by the application manager with the
// settings object, again after a logout. The notebook model comes from the
// store context (storecontext.h). It starts with no editor bound, all
// ids 0 and no page; binding the editor and the page work belong to the
// shell's page controller. Main thread only.
class NoteContext : public QObject
{
    Q_OBJECT
public:
    // The open page's markdown as the editor holds it; false while the
    // editor cannot give it (a load still running).
    using EditorText = std::function<bool(QString *markdown)>;

    // The page history watcher that is told of every saved page; asked at
    // each save.
    using DiffWatcherSource = std::function<pennaro::DiffWatcher *()>;

    NoteContext(Option *option, DiffWatcherSource diff_watcher, QObject *parent = nullptr);

    Option *option() const { return option_; }
    // The main page editor's document wrapper; null while none is bound.
    silk::QmlMarkdown *editor() const { return editor_; }

    // The page the editor shows and where its text comes from; the editor
    // binding sets both when it loads a page (id 0 and an empty function:
    // no page).
    void setOpenSection(qint64 section_id, EditorText text);
    Q_INVOKABLE int getCurrentSectionId() const { return static_cast<int>(section_id_); }

    // Stores the editor's markdown in the open page when it differs from the
    // stored content: the page's text, the history's note of it, the write
    // queued on the IO worker and the send to the server. Does nothing while
    // signed out or without an open page.
    Q_INVOKABLE void saveSectionContent();

private:
    Option *option_;
    DiffWatcherSource diff_watcher_;
    silk::QmlMarkdown *editor_ = nullptr;
    qint64 section_id_ = 0;
    EditorText editor_text_;
};
