#include "scriptsystem.h"

#include "scripteventhook.h"

namespace silk {

ScriptSystem::ScriptSystem(QObject *parent)
    : QObject(parent)
{
}

ScriptSystem::~ScriptSystem()
{
    if (initialized_)
        pennaro::SetScriptEventHook({});
}

void ScriptSystem::init()
{
    if (initialized_)
        return;
    initialized_ = true;
    pennaro::SetScriptEventHook({
        [this](const QString &name, const QString &text) { dispatchEvent(name, text); },
        [this](const QString &name, const QStringList &strings) {
            dispatchEventStrings(name, strings);
        },
    });
}

void ScriptSystem::dispatchEvent(const QString &name, const QString &text)
{
    Q_UNUSED(name);
    Q_UNUSED(text);
}

void ScriptSystem::dispatchEventStrings(const QString &name, const QStringList &strings)
{
    Q_UNUSED(name);
    Q_UNUSED(strings);
}

} // namespace silk
