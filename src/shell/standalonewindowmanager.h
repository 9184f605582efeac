#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class NoteContext;
class PageEditor;
class QQmlApplicationEngine;
class QQuickWindow;
class QUrl;

// Makes a top-level window from a QML file, its object a child of the
// engine's first root object (the main window); an engine without root
// objects (a new one, after a logout) takes the window as its first. Logs
// "create standalone window failed:" with the component's errors and answers
// null when it cannot be made.
QObject *CreateQmlWindow(QQmlApplicationEngine *engine, const QUrl &url);

namespace silk {

// Fills the windows that show a page on its own: the page's path
// (notebook/section/page) in the title item "standalone_title" and the page
// in the editor "standalone_edit_markdown". What the user types there is
// saved through the page controller's save path like the main editor's
// (after the idle delay, and when the window is closed or the program
// quits), coherent with every other editor of the page (see PageEditor). A
// window's editor and entry go when the window is destroyed. One process-
// wide instance; main thread only.
class StandaloneWindowManager : public QObject
{
    Q_OBJECT
public:
    static StandaloneWindowManager *instance();
    ~StandaloneWindowManager() override;

    // Fills `window` with the page; a missing page, section or notebook
    // leaves it empty. `controller` gives the settings and services of the
    // save path; without it the window shows nothing.
    void open(qint64 section_id, QQuickWindow *window, NoteContext *controller);
    // Saves what every window holds.
    void saveAll();
    // The windows open now.
    int count() const { return static_cast<int>(entries_.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry;

    StandaloneWindowManager();
    void fill(Entry &entry, NoteContext *controller);
    void remove(QObject *window);
    void dropEditorsOf(QObject *controller);

    std::vector<std::unique_ptr<Entry>> entries_;
};

} // namespace silk
