#include "shortcutpagehook.h"

namespace pennaro {

namespace {

ShortcutPageHook &Hook()
{
    static ShortcutPageHook hook;
    return hook;
}

} // namespace

void SetShortcutPageHook(ShortcutPageHook hook)
{
    Hook() = std::move(hook);
}

std::optional<QString> ReadShortcutPage()
{
    // A copy keeps the callee alive even if it replaces the hook meanwhile.
    const auto read = Hook().read;
    return read ? read() : std::nullopt;
}

bool WriteShortcutPage(const QString &text)
{
    const auto write = Hook().write;
    return write && write(text);
}

} // namespace pennaro
