// The editor shortcuts' bindings over a settings page held by a test hook:
// what loading writes back and when, broken pages, updates, key matching
// and the text of key combinations.
#include "logcapture.h"
#include "shortcutactions.h"
#include "shortcutadapter.h"
#include "shortcutpagehook.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

// These are all thirteen action keys, in the sorted order in which a written page lists them; the
// tests check that each appears in the page and has an action.
const QStringList kActionKeys = { "shortcut.bold", "shortcut.code", "shortcut.header0",
    "shortcut.header1", "shortcut.header2", "shortcut.header3", "shortcut.header4", "shortcut.header5",
    "shortcut.header6", "shortcut.image", "shortcut.italic", "shortcut.link", "shortcut.strikethrough" };

// The page, as the hook sees it; nullopt is "no page".
struct TestPage
{
    std::optional<QString> text;
    // Counts only the writes the hook accepted; load() resets it to zero, so it counts the writes
    // made since the adapter was built.
    int writes = 0;
};

// What Python's json module writes for the same object: 4-space indent,
// sorted keys, UTF-8 unescaped.
QString pythonDump(const QString &json)
{
    // Feeds the JSON to python3 on standard input and returns what json.dumps prints; if the
    // interpreter cannot start, the result is empty and the comparisons fail.
    QProcess python;
    python.start("/usr/bin/python3",
        { "-c",
            "import json,sys; o=json.loads(sys.stdin.buffer.read().decode('utf-8'));"
            "sys.stdout.buffer.write(json.dumps(o, indent=4, sort_keys=True, "
            "ensure_ascii=False).encode('utf-8'))" });
    python.waitForStarted();
    python.write(json.toUtf8());
    // Closing the write channel ends the script's input; without it the script's read would wait
    // until waitForFinished gives up.
    python.closeWriteChannel();
    python.waitForFinished();
    return QString::fromUtf8(python.readAllStandardOutput());
}

class Shortcuts : public testing::Test
{
protected:
    void SetUp() override { install(); }
    // The hook captures this fixture, so clearing it keeps later tests from reaching a destroyed
    // page.
    void TearDown() override { pennaro::SetShortcutPageHook({}); }

    void install()
    {
        // The reader hands back the page as it is now. When there is no page, the writer refuses,
        // returning false and counting nothing; otherwise it replaces the text and counts one
        // write.
        pennaro::SetShortcutPageHook({
            [this] { return page.text; },
            [this](const QString &text) {
                if (!page.text)
                    return false;
                page.text = text;
                ++page.writes;
                return true;
            },
        });
    }
    // The page is set first because the adapter reads it, and may write it, while it is built: the
    // tests check page.writes right after this returns.
    ShortcutAdapter *load(const std::optional<QString> &text)
    {
        page = { text, 0 };
        // The assignment destroys the previous adapter only after the new one has loaded.
        adapter = std::make_unique<ShortcutAdapter>(&editor);
        return adapter.get();
    }

    TestPage page;
    QObject editor;
    // Declared after editor so it is destroyed first, since the actions it makes are parented to
    // editor.
    std::unique_ptr<ShortcutAdapter> adapter;
};

TEST_F(Shortcuts, EmptyPageGetsTheThirteenDefaultsWrittenOnce)
{
    load(QString());
    ASSERT_EQ(page.writes, 1);
    // The written page must be exactly what Python's json module writes for the same object, as
    // pythonDump reports it.
    EXPECT_EQ(*page.text, pythonDump(*page.text));
    EXPECT_TRUE(page.text->startsWith("{\n    \"shortcut.bold\": \"control+b\",\n"));
    for (const QString &key : kActionKeys)
        EXPECT_TRUE(page.text->contains("\"" + key + "\"")) << key.toStdString();
    // Each "key": "value" pair adds one separator, so this asks for thirteen string members and no
    // others.
    EXPECT_EQ(page.text->count("\": \""), 13);
    EXPECT_EQ(adapter->getShortcut("shortcut.header6"), "alt+6");
    EXPECT_EQ(adapter->getShortcut("shortcut.strikethrough"), "control+r");
}

TEST_F(Shortcuts, StoredBindingIsKeptAndTheMissingOnesAdded)
{
    // A foreign member with non-ASCII text and an array value must be carried over into the
    // rewritten page.
    load(QStringLiteral(R"({"shortcut.bold": "control+shift+b", "备注": ["留着", 1]})"));
    ASSERT_EQ(page.writes, 1);
    EXPECT_EQ(adapter->getShortcut("shortcut.bold"), "control+shift+b");
    EXPECT_EQ(adapter->getShortcut("shortcut.italic"), "control+i");
    EXPECT_EQ(*page.text, pythonDump(*page.text));
    EXPECT_TRUE(page.text->contains("\"shortcut.bold\": \"control+shift+b\""));
    // A nested array is indented another four spaces, as Python writes it.
    EXPECT_TRUE(page.text->contains("\"备注\": [\n        \"留着\",\n        1\n    ]"));
    EXPECT_EQ(page.text->count("\"shortcut."), 13);
}

// Another device may have changed a binding: an editor that starts must not
// write its own copy back over it.
TEST_F(Shortcuts, CompletePageIsNotWrittenAgain)
{
    load(QString());
    QString compact = *page.text;
    // Removing line feeds and indentation gives a complete page in another layout, with link
    // rebound to alt+l; a rewrite would show as a write count above zero or a reformatted text.
    compact.replace("\n", "").replace("    ", "").replace("control+l", "alt+l");
    load(compact);
    // A page holding all thirteen keys is not rewritten, even when its layout differs from
    // pythonDump's.
    EXPECT_EQ(page.writes, 0);
    EXPECT_EQ(*page.text, compact);
    EXPECT_EQ(adapter->getShortcut("shortcut.link"), "alt+l");
}

TEST_F(Shortcuts, MemberThatIsNotAStringReadsAsMissingAndStays)
{
    load(QString());
    // The bold binding becomes an object. The key is still there, so the page counts as complete
    // and stays as stored, while the default applies and a log line names the key.
    const QString stored = QString(*page.text).replace("\"control+b\"", "{\"key\": 5}");
    pennaro::test::LogCapture log;
    load(stored);
    EXPECT_EQ(adapter->getShortcut("shortcut.bold"), "control+b");
    EXPECT_TRUE(log.contains("shortcut.bold"));
    EXPECT_EQ(page.writes, 0);
    EXPECT_EQ(*page.text, stored);
}

TEST_F(Shortcuts, PageThatIsNotAJsonObjectBindsNothingAndStaysUntouched)
{
    // These are an array, a number, a string, a truncated object and bytes that are not valid
    // UTF-8; none of them parses as a JSON object.
    for (const char *text : { "[]", "5", "\"control+b\"", "{\"shortcut.bold\": ", "\xff\xfe{" }) {
        pennaro::test::LogCapture log;
        load(QString::fromUtf8(text));
        EXPECT_EQ(page.writes, 0) << text;
        EXPECT_EQ(*page.text, QString::fromUtf8(text));
        EXPECT_EQ(adapter->getShortcut("shortcut.bold"), "") << text;
        EXPECT_EQ(adapter->getActionByShortcut("control+b"), "") << text;
        EXPECT_GE(log.count("["), 1) << text;
        // An update over a broken page neither writes nor changes the binding in memory.
        adapter->updateShortcut("shortcut.bold", "control+shift+b");
        EXPECT_EQ(page.writes, 0) << text;
        EXPECT_EQ(adapter->getShortcut("shortcut.bold"), "") << text;
    }
}

TEST_F(Shortcuts, WithoutAPageTheDefaultsApplyAndNothingIsStored)
{
    // With no hook at all the adapter falls back on the defaults and keeps no update: control+k
    // still applies afterwards.
    pennaro::SetShortcutPageHook({});
    load(std::nullopt);
    EXPECT_EQ(adapter->getShortcut("shortcut.code"), "control+k");
    adapter->updateShortcut("shortcut.code", "control+shift+k");
    EXPECT_EQ(adapter->getShortcut("shortcut.code"), "control+k");
    // With a hook but no page, the reader answers nullopt and the defaults apply; writes stays 0
    // because the writer refuses whenever there is no page.
    install();
    load(std::nullopt);
    EXPECT_EQ(adapter->getShortcut("shortcut.header3"), "alt+3");
    EXPECT_EQ(page.writes, 0);
}

TEST_F(Shortcuts, UpdateStoresAChangedBindingOnly)
{
    load(QString());
    // Clears the write that filled in the defaults, so only the update is counted.
    page.writes = 0;
    adapter->updateShortcut("shortcut.bold", "control+shift+b");
    EXPECT_EQ(page.writes, 1);
    EXPECT_EQ(adapter->getShortcut("shortcut.bold"), "control+shift+b");
    EXPECT_TRUE(page.text->contains("\"shortcut.bold\": \"control+shift+b\""));
    EXPECT_EQ(*page.text, pythonDump(*page.text));
    // Setting the same binding again is no change and writes nothing.
    adapter->updateShortcut("shortcut.bold", "control+shift+b");
    EXPECT_EQ(page.writes, 1);
    // Lookup ignores case, while the stored binding is lower case.
    EXPECT_EQ(adapter->getActionByShortcut("Control+Shift+B"), "shortcut.bold");
    // The replaced combination no longer names any action.
    EXPECT_EQ(adapter->getActionByShortcut("control+b"), "");
}

TEST_F(Shortcuts, ActionsAreNamedAndFoundByTheirKeys)
{
    load(QString());
    EXPECT_EQ(adapter->getActionByShortcut("Control+B"), "shortcut.bold");
    EXPECT_EQ(adapter->getActionByShortcut("alt+0"), "shortcut.header0");
    // A combination that nothing is bound to gives the empty string.
    EXPECT_EQ(adapter->getActionByShortcut("control+q"), "");
    for (const QString &key : kActionKeys) {
        ShortcutBase *action = adapter->action(key);
        ASSERT_NE(action, nullptr) << key.toStdString();
        EXPECT_EQ(action->actionKey(), key);
        EXPECT_EQ(action->displayName(), key); // no text table loaded
        EXPECT_EQ(action->parent(), &editor);
    }
    // header4 is built as a ShortcutEditorHeader carrying level 4.
    auto *header = qobject_cast<ShortcutEditorHeader *>(adapter->action("shortcut.header4"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->level(), 4);
}

// Without an editor the actions change nothing, but a bound press still
// counts as handled; a press without modifiers never does.
TEST_F(Shortcuts, OnlyBoundPressesWithModifiersMatch)
{
    load(QString());
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool matches;
    } cases[] = {
        { Qt::Key_B, Qt::ControlModifier, true },
        { Qt::Key_B, Qt::NoModifier, false },
        { Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, false },
        { Qt::Key_3, Qt::AltModifier, true },
        { Qt::Key_Q, Qt::ControlModifier, false },
    };
    // Modifiers must match exactly: Control+Shift+B does not reach the Control+B binding, and a
    // bare B is never taken.
    for (const auto &c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        // Starting from ignored makes isAccepted() report whether matchKeyEvent accepted the event
        // itself.
        event.ignore();
        EXPECT_EQ(adapter->matchKeyEvent(&event), c.matches) << c.key;
        EXPECT_EQ(event.isAccepted(), c.matches) << c.key;
    }
    // Once italic is bound to Control+Shift+B, the same press matches.
    adapter->updateShortcut("shortcut.italic", "control+shift+b");
    QKeyEvent rebound(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(adapter->matchKeyEvent(&rebound));
}

TEST(KeyCombinationName, NamesModifiersInOrderThenTheKey)
{
    const struct
    {
        // A key code or'ed with modifier flags, as QKeySequence takes it.
        int combination;
        // Asks for the keypad name of the key, as in "Left Arrow".
        bool keypad;
        const char *name;
    } cases[] = {
        { int(Qt::ControlModifier) | Qt::Key_B, false, "Control+B" },
        { int(Qt::ShiftModifier | Qt::AltModifier) | Qt::Key_X, false, "Alt+Shift+X" },
        { int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) | Qt::Key_X, false,
            "Control+Alt+Shift+X" },
        { int(Qt::ControlModifier) | Qt::Key_Control, false, "Control+" },
        { Qt::Key_Left, true, "Left Arrow" },
        { Qt::Key_Left, false, "Left" },
        { int(Qt::AltModifier) | Qt::Key_Down, true, "Alt+Down Arrow" },
        { int(Qt::MetaModifier) | Qt::Key_Meta, false, "Meta+Meta" },
        { int(Qt::AltModifier) | Qt::Key_Alt, false, "Alt+" },
        { int(Qt::ControlModifier) | Qt::Key_F5, false, "Control+F5" },
        { int(Qt::KeypadModifier) | Qt::Key_5, false, "Keypad+5" },
        { int(Qt::ControlModifier) | 0x1234567, false, "Control+" },
        { 0, false, "" },
    };
    // A modifier key on its own gives an empty key name ("Control+", "Alt+"), except Meta, which
    // names itself; an unknown key code and zero give no key name either.
    for (const auto &c : cases)
        EXPECT_EQ(keyCombinationName(c.combination, c.keypad), c.name) << c.name;
}

// Qt writes the same combinations as "Meta+Ctrl+Alt+Shift+X": the same
// names, Control spelled out and Meta last.
TEST(KeyCombinationName, AgreesWithQtsPortableText)
{
    // Bit i of the mask below selects modifiers[i].
    const int modifiers[] = { Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier };
    std::vector<int> keys = { Qt::Key_Tab, Qt::Key_Space, Qt::Key_Home, Qt::Key_F1, Qt::Key_F12 };
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
        keys.push_back(key);
    for (int key = Qt::Key_0; key <= Qt::Key_9; ++key)
        keys.push_back(key);
    // Masks 1 to 15 cover every non-empty set of the four modifiers; mask 5, bits 0 and 2, is
    // Shift with Alt.
    for (int mask = 1; mask < 16; ++mask) {
        int combination = 0;
        for (int bit = 0; bit < 4; ++bit)
            combination |= (mask & (1 << bit)) ? modifiers[bit] : 0;
        for (int key : keys) {
            // Qt's portable text joins the parts with '+'; none of the chosen key names contains
            // '+', so splitting gives modifiers then the key.
            QStringList parts = QKeySequence(combination | key).toString(QKeySequence::PortableText).split('+');
            parts.replaceInStrings("Ctrl", "Control");
            // Meta moves to just before the key: "Meta+Ctrl+X" becomes Control, X after the
            // removal, then Control, Meta, X.
            if (parts.removeOne("Meta"))
                parts.insert(parts.size() - 1, "Meta");
            const QString qt = parts.join('+');
            EXPECT_EQ(keyCombinationName(combination | key, false).toStdString(), qt.toStdString());
        }
    }
}

} // namespace
