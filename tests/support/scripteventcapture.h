#pragma once

#include "scripteventhook.h"

#include <QStringList>

#include <vector>

namespace pennaro::test {

// Records every script event broadcast while it lives, in order, as
// "name=payload": a text as it is, a list of strings or numbers joined with
// ",". Replaces the script system's hook for its lifetime and leaves the hook
// empty afterwards, also when a test stops early. Main thread only. Header
// only: the test links the core library that holds the hook.
struct ScriptEventCapture
{
    QStringList events;

    ScriptEventCapture()
    {
        ScriptEventHook hook;
        hook.dispatchEvent
            = [this](const QString &name, const QString &text) { events << name + "=" + text; };
        hook.dispatchEventStrings = [this](const QString &name, const QStringList &strings) {
            events << name + "=" + strings.join(',');
        };
        hook.dispatchEventNumbers = [this](const QString &name, const std::vector<qint64> &numbers) {
            QStringList texts;
            for (qint64 number : numbers)
                texts << QString::number(number);
            events << name + "=" + texts.join(',');
        };
        SetScriptEventHook(hook);
    }
    ~ScriptEventCapture() { SetScriptEventHook({}); }
    ScriptEventCapture(const ScriptEventCapture &) = delete;
    ScriptEventCapture &operator=(const ScriptEventCapture &) = delete;
};

} // namespace pennaro::test
