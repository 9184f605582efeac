#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace pennaro {

// The road from the runtime core to the extensions' script events. The
// script system installs it once it exists; until then (and after an empty
// hook is set) nothing is broadcast. Main thread only.
struct ScriptEventHook
{
    std::function<void(const QString &name, const QString &text)> dispatchEvent;
    std::function<void(const QString &name, const QStringList &strings)> dispatchEventStrings;
};

void SetScriptEventHook(ScriptEventHook hook);

// Broadcast through the hook; false when no script system is hooked in.
bool DispatchScriptEvent(const QString &name, const QString &text);
bool DispatchScriptEventStrings(const QString &name, const QStringList &strings);

} // namespace pennaro
