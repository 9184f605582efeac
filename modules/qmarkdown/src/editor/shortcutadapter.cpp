/*
 * Binds the markdown editor's actions to key texts and runs the action whose text matches a key
 * press. A table of action specs drives the whole flow: each entry's factory creates the action
 * object, its default text is the fallback binding, and its key names the member in the stored
 * JSON page. load() builds every action first and then binds each one, either from the page or
 * from its default. It writes the page back only when it had to add defaults. matchKeyEvent turns
 * a QKeyEvent into text through keyCombinationName, finds the action bound to that text in
 * bindings_, and looks up the action object in actions_.
 */
#include "shortcutadapter.h"

#include "languagetable.h"
#include "mstring.h"
#include "shortcutactions.h"
#include "shortcutpagehook.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMetaEnum>

#include <nlohmann/json.hpp>

#include <functional>

namespace {

// One row per action: the action key, which is also the JSON member name and the map key; the
// default key text; and a factory that builds the action for the editor.
struct ActionSpec
{
    const char *key;
    const char *defaultShortcut;
    std::function<ShortcutBase *(QObject *editor)> create;
};

// Factory for an action whose constructor takes only the editor; headers need a level, so they go
// through makeHeader instead.
template <typename Action> ShortcutBase *make(QObject *editor)
{
    return new Action(editor);
}

ShortcutBase *makeHeader(QObject *editor, int level)
{
    return new ShortcutEditorHeader(editor, level);
}

// The actions in the order they are created.
const std::vector<ActionSpec> &actionSpecs()
{
    using std::placeholders::_1;
    // Built once, on first use; load, createActions and bindDefaults all walk it in this order.
    static const std::vector<ActionSpec> specs = {
        { "shortcut.bold", "control+b", &make<ShortcutEditorBold> },
        { "shortcut.italic", "control+i", &make<ShortcutEditorItalic> },
        { "shortcut.link", "control+l", &make<ShortcutEditorLink> },
        { "shortcut.image", "control+g", &make<ShortcutEditorImage> },
        { "shortcut.code", "control+k", &make<ShortcutEditorCode> },
        { "shortcut.header0", "alt+0", std::bind(makeHeader, _1, 0) },
        { "shortcut.header1", "alt+1", std::bind(makeHeader, _1, 1) },
        { "shortcut.header2", "alt+2", std::bind(makeHeader, _1, 2) },
        { "shortcut.header3", "alt+3", std::bind(makeHeader, _1, 3) },
        { "shortcut.header4", "alt+4", std::bind(makeHeader, _1, 4) },
        { "shortcut.header5", "alt+5", std::bind(makeHeader, _1, 5) },
        { "shortcut.header6", "alt+6", std::bind(makeHeader, _1, 6) },
        { "shortcut.strikethrough", "control+r", &make<ShortcutEditorStrikeThrough> },
    };
    return specs;
}

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

ShortcutAdapter::ShortcutAdapter(QObject *parent)
    : QObject(parent)
{
    // Actions and bindings exist as soon as the adapter is constructed; no later call is needed
    // before matchKeyEvent.
    load();
}

// ===========================================================================
// Loading and storing
// ===========================================================================

void ShortcutAdapter::load()
{
    // Actions are created before the page is read, so they exist even when parsing fails and no
    // binding is made.
    createActions();
    const std::optional<QString> page = pennaro::ReadShortcutPage();
    if (!page) {
        // With no page the defaults are bound only in memory; nothing is written.
        bindDefaults();
        return;
    }
    nlohmann::json object;
    // An empty page parses as "{}", so every action's default is added and written back. Text that
    // fails to parse leaves the actions unbound and the page untouched.
    if (!MString::parseJson(page->isEmpty() ? QStringLiteral("{}") : *page, object))
        return;
    if (!object.is_object()) {
        qWarning() << "[ShortcutAdapter] shortcut page is not a JSON object; no shortcuts bound";
        return;
    }
    bool added = false;
    for (const ActionSpec &spec : actionSpecs()) {
        QString shortcut = QString::fromLatin1(spec.defaultShortcut);
        // The call comes before "|| added" so it runs for every spec; written the other way round,
        // short-circuiting would skip binding every action after the first one added.
        added = bindFromJson(object, shortcut, QString::fromLatin1(spec.key)) || added;
    }
    // Written only when a member was added. With {"shortcut.bold":"control+shift+b"} stored, bold
    // takes that text, the other twelve actions get their defaults, and the page is written once.
    if (added)
        writePage(object);
}

void ShortcutAdapter::createActions()
{
    for (const ActionSpec &spec : actionSpecs()) {
        const QString key = QString::fromLatin1(spec.key);
        // Each action object is built for the adapter's parent, the editor, and named by the
        // language table under its action key.
        registerAction(key, silk::LanguageGet(key), spec.create(parent()));
    }
}

void ShortcutAdapter::bindDefaults()
{
    // bindDefaults is reached only when there is no page, so the defaults are never stored from
    // here.
    for (const ActionSpec &spec : actionSpecs())
        setBinding(QString::fromLatin1(spec.defaultShortcut), QString::fromLatin1(spec.key));
}

bool ShortcutAdapter::bindFromJson(nlohmann::json &object, QString &shortcut, const QString &action)
{
    const std::string name = utf8(action);
    const auto member = object.find(name);
    bool added = false;
    if (member == object.end()) {
        object[name] = utf8(shortcut);
        added = true;
    } else if (member->is_string()) {
        // `shortcut` is a reference, so the stored text replaces the default that setBinding binds
        // below; an empty string is taken as it stands.
        shortcut = QString::fromStdString(member->get<std::string>());
    } else {
        // A member of the wrong type keeps the default in memory, stays in the page unchanged, and
        // does not count as an addition.
        qWarning() << "[ShortcutAdapter] shortcut is not a string, default used:" << action;
    }
    setBinding(shortcut, action);
    return added;
}

void ShortcutAdapter::updateShortcut(const QString &action, const QString &shortcut)
{
    // The page is read again on each update, so members written by others since load are kept when
    // it is rewritten.
    const std::optional<QString> page = pennaro::ReadShortcutPage();
    nlohmann::json object;
    if (!page) {
        qWarning() << "[ShortcutAdapter] no shortcut page; not changed:" << action;
        return;
    }
    if (!MString::parseJson(*page, object))
        return;
    if (!object.is_object()) {
        qWarning() << "[ShortcutAdapter] shortcut page is not a JSON object; not changed:" << action;
        return;
    }
    // The in-memory binding changes before the comparison below, so it applies even when the page
    // already holds this text.
    setBinding(shortcut, action);
    const std::string name = utf8(action);
    const std::string value = utf8(shortcut);
    const auto member = object.find(name);
    // Skipping the write when the text is unchanged avoids touching a page that another device may
    // sync.
    if (member != object.end() && member->is_string() && member->get<std::string>() == value)
        return;
    object[name] = value;
    writePage(object);
}

// Four spaces of indentation, members in ascending order (the object's
// map), UTF-8 left unescaped; broken UTF-8 from a peer is replaced, never
// thrown about.
void ShortcutAdapter::writePage(const nlohmann::json &object)
{
    const std::string text = object.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
    // A failed write only warns; the new binding stays in memory for this session.
    if (!pennaro::WriteShortcutPage(QString::fromStdString(text)))
        qWarning() << "[ShortcutAdapter] shortcut page not saved";
}

// ===========================================================================
// Bindings and keys
// ===========================================================================

void ShortcutAdapter::registerAction(const QString &action, const QString &name, ShortcutBase *object)
{
    object->setActionKey(action);
    object->setDisplayName(name);
    // emplace leaves an existing entry in place, so a duplicate key keeps its first object.
    actions_.emplace(action, object);
}

void ShortcutAdapter::setBinding(const QString &shortcut, const QString &action)
{
    // Each action holds one text, and rebinding replaces it; two actions may hold the same text,
    // and getActionByShortcut then returns the one with the lower action key.
    bindings_[action] = shortcut;
}

ShortcutBase *ShortcutAdapter::action(const QString &key) const
{
    const auto found = actions_.find(key);
    return found == actions_.end() ? nullptr : found->second;
}

QString ShortcutAdapter::getShortcut(const QString &action) const
{
    const auto found = bindings_.find(action);
    return found == bindings_.end() ? QString() : found->second;
}

QString ShortcutAdapter::getActionByShortcut(const QString &shortcut) const
{
    // Only the query is lower-cased: a stored text matches only when it is itself lower case, as
    // the defaults are.
    const QString wanted = shortcut.toLower();
    for (const auto &[action, bound] : bindings_) {
        if (bound == wanted)
            return action;
    }
    return QString();
}

bool ShortcutAdapter::matchKeyEvent(QKeyEvent *event)
{
    // Keys without modifiers never reach the bindings, so plain typing is not looked up; Shift
    // alone still counts as a modifier.
    if (event->modifiers() == Qt::NoModifier)
        return false;
    // Control+B gives "Control+B", which is lower-cased to "control+b" and so finds shortcut.bold.
    const QString name = keyCombinationName(event->key() | int(event->modifiers()), false);
    ShortcutBase *bound = action(getActionByShortcut(name));
    if (!bound)
        return false;
    bound->run(event);
    event->accept();
    return true;
}

// ===========================================================================
// Key combination text
// ===========================================================================

namespace {

constexpr int kModifierMask = int(Qt::KeyboardModifierMask);
// The key code lies in the bits below the modifier flags; this mask clears the flags.
constexpr int kKeyMask = 0x1FFFFFF;

QString modifierPart(int modifiers)
{
    static const QMetaEnum modifierEnum = QMetaEnum::fromType<Qt::KeyboardModifiers>();
    if (modifiers == 0)
        return QString();
    // valueToKeys joins flag names with '|' in Qt's order: Shift|Control becomes
    // "ShiftModifier|ControlModifier", which these steps turn into "Shift+Control+".
    QString names = QString::fromLatin1(modifierEnum.valueToKeys(modifiers));
    names.replace(QLatin1Char('|'), QLatin1Char('+'));
    names.remove(QStringLiteral("Modifier"));
    return names + QLatin1Char('+');
}

QString keyPart(int key)
{
    static const QMetaEnum keyEnum = QMetaEnum::fromType<Qt::Key>();
    // A lone modifier key adds no name of its own, so holding Control gives just "Control+", which
    // no default matches.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt)
        return QString();
    const char *name = keyEnum.valueToKey(key);
    // Key values missing from the enumeration give null and add no name.
    if (!name)
        return QString();
    QString text = QString::fromLatin1(name);
    if (text.startsWith(QLatin1String("Key_")))
        text.remove(0, 4);
    return text;
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

} // namespace

QString keyCombinationName(int keyAndModifiers, bool keypad)
{
    const int key = keyAndModifiers & kKeyMask;
    QString text = modifierPart(keyAndModifiers & kModifierMask) + keyPart(key);
    if (keypad && isArrow(key))
        text += QStringLiteral(" Arrow");
    // Qt's order puts Shift first; these swaps make "Shift+Control+B" read "Control+Shift+B" and
    // "Shift+Alt+" read "Alt+Shift+".
    text.replace(QStringLiteral("Shift+Control"), QStringLiteral("Control+Shift"));
    text.replace(QStringLiteral("Shift+Alt"), QStringLiteral("Alt+Shift"));
    return text;
}
