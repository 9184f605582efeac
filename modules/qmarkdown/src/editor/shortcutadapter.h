#pragma once

#include <QObject>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <map>

class QKeyEvent;
class ShortcutBase;

// The markdown editor's shortcuts: actions (bold, italic, link, picture,
// code block, strike-through, heading levels 0 to 6) bound to key texts
// such as "control+b". The bindings are a user setting kept as a JSON
// object in the settings page reached through pennaro::ShortcutPageHook,
// saved and synced like any page.
//
// Loading binds each action to its stored key text, or to its default when
// the page lacks it; the page is written back (touched and synced) only when
// a default had to be added, so starting an editor does not overwrite a
// binding another device changed. Without a page the defaults apply and
// nothing is stored. The page is peer data: a member that is not a string
// reads as missing (the default applies, a warning names it, the page keeps
// it), and text that is not a JSON object leaves the editor without
// bindings and the page untouched.
//
// GUI thread; a QObject child of its editor, whose children the actions are.
class ShortcutAdapter : public QObject
{
    Q_OBJECT
public:
    // Creates the actions and loads the bindings at once.
    explicit ShortcutAdapter(QObject *parent);

    // The key text bound to the action; "" when none.
    QString getShortcut(const QString &action) const;
    // The first action, in ascending order of action key, bound to the key
    // text (compared lower-cased); "" when none.
    QString getActionByShortcut(const QString &shortcut) const;
    // Binds the action to the key text and stores it in the page. Nothing
    // happens when the page is missing or is not a JSON object; the page is
    // written only when the stored text changes.
    void updateShortcut(const QString &action, const QString &shortcut);
    // Runs the action bound to a key press with modifiers and accepts the
    // event; true when one ran. At most one action runs.
    bool matchKeyEvent(QKeyEvent *event);

    // Names the action object and adds it under the action key; a key
    // already present keeps its first object.
    void registerAction(const QString &action, const QString &name, ShortcutBase *object);
    void setBinding(const QString &shortcut, const QString &action);
    // Binds the action to the object's string member named by it; when the
    // member is missing, the key text passed in is bound and stored in the
    // object. True when a member was added.
    bool bindFromJson(nlohmann::json &object, QString &shortcut, const QString &action);
    // The action registered under the key; null when none.
    ShortcutBase *action(const QString &key) const;

private:
    void load();
    void createActions();
    void bindDefaults();
    void writePage(const nlohmann::json &object);

    std::map<QString, ShortcutBase *> actions_;
    std::map<QString, QString> bindings_;
};

// The text of a key combination: the modifier names in Qt's order, each
// followed by "+" ("Control+", "Alt+Shift+"), then the key's name from Qt's
// key enumeration ("B", "F5", "Left"); the Shift, Control and Alt keys
// themselves add no name. With keypad true, the arrow keys read "Left Arrow"
// and so on. Bindings compare its lower-cased form.
QString keyCombinationName(int keyAndModifiers, bool keypad);
