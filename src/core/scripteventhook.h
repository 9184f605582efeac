#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace pennaro {

// The road from the runtime core to the extensions' script events. The
// script system installs it once it exists; until then (and after an empty
// hook is set) nothing is broadcast. Main thread only.
struct ScriptEventHook
{
    std::function<void(const QString &name, const QString &text)> dispatchEvent;
    std::function<void(const QString &name, const QStringList &strings)> dispatchEventStrings;
    std::function<void(const QString &name, const std::vector<qint64> &numbers)>
        dispatchEventNumbers;
};

void SetScriptEventHook(ScriptEventHook hook);

// Broadcast through the hook; false when no script system is hooked in.
bool DispatchScriptEvent(const QString &name, const QString &text);
bool DispatchScriptEventStrings(const QString &name, const QStringList &strings);
bool DispatchScriptEventNumbers(const QString &name, const std::vector<qint64> &numbers);

} // namespace pennaro
