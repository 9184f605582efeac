/*
 * Keeps one ScriptEventHook in a function-local static and forwards each broadcast to the matching
 * function, returning false when that function is empty.
 */
#include "scripteventhook.h"

namespace pennaro {

namespace {

ScriptEventHook &Hook()
{
    static ScriptEventHook hook;
    return hook;
}

} // namespace

void SetScriptEventHook(ScriptEventHook hook)
{
    Hook() = std::move(hook);
}

bool DispatchScriptEvent(const QString &name, const QString &text)
{
    // A copy keeps the callee alive even if it replaces the hook meanwhile.
    const auto dispatch = Hook().dispatchEvent;
    if (!dispatch)
        return false;
    dispatch(name, text);
    return true;
}

bool DispatchScriptEventStrings(const QString &name, const QStringList &strings)
{
    // Each dispatcher checks only its own member, so a hook with dispatchEvent set but no strings
    // function still returns false here.
    const auto dispatch = Hook().dispatchEventStrings;
    if (!dispatch)
        return false;
    dispatch(name, strings);
    return true;
}

bool DispatchScriptEventNumbers(const QString &name, const std::vector<qint64> &numbers)
{
    const auto dispatch = Hook().dispatchEventNumbers;
    if (!dispatch)
        return false;
    dispatch(name, numbers);
    return true;
}

} // namespace pennaro
