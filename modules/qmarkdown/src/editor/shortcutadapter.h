#pragma once

#include <QObject>

class QKeyEvent;

// The markdown editor's shortcuts: actions bound to key combinations. This
// version binds none yet; the editor already asks it about every key.
//
// GUI thread; a QObject child of its editor.
class ShortcutAdapter : public QObject
{
    Q_OBJECT
public:
    // Loads the bindings at once.
    explicit ShortcutAdapter(QObject *parent);

    // Runs the action bound to the key press, if any; true when one ran
    // (the editor's text control then does not see the key).
    bool matchKeyEvent(QKeyEvent *event);

private:
    void load();
};
