#pragma once

#include <QObject>

class Option;
namespace silk {
class QmlMarkdown;
}

// The page controller (QML context property "NoteContext"): opens, saves and
// closes pages in the main editor. Made by the application manager with the
// settings object, again after a logout. It starts with no editor bound, all
// ids 0 and no page; binding the editor and the page work belong to the
// shell's page controller. Main thread only.
class NoteContext : public QObject
{
    Q_OBJECT
public:
    explicit NoteContext(Option *option, QObject *parent = nullptr);

    Option *option() const { return option_; }
    // The main page editor's document wrapper; null while none is bound.
    silk::QmlMarkdown *editor() const { return editor_; }

private:
    Option *option_;
    silk::QmlMarkdown *editor_ = nullptr;
};
