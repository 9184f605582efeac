#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace pennaro {

// The road from the editor's shortcuts to the page that keeps their key
// bindings (the page "shortcut" of the chapter "configs" in the hidden
// notebook). The editor does not link the store; the application manager
// installs the hook once the model exists. Without it (before sign-in, in
// tests of the editor alone) there is no page: the editor keeps its default
// bindings and stores nothing. Main thread only.
struct ShortcutPageHook
{
    // The page's text, the page being created empty when it is missing;
    // nullopt when there is no page (no hidden notebook, creation failed).
    std::function<std::optional<QString>()> read;
    // Sets the text as the page's content, saves it with a new modify time
    // and sends it to the server; false when there is no page or the save
    // failed.
    std::function<bool(const QString &text)> write;
};

void SetShortcutPageHook(ShortcutPageHook hook);

// Through the hook; nullopt and false when none is installed.
std::optional<QString> ReadShortcutPage();
bool WriteShortcutPage(const QString &text);

} // namespace pennaro
