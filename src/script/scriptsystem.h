#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace silk {

// The Lua extensions: their thread, their queue and the events broadcast to
// them. Made by the application manager without arguments and kept for the
// life of the process; starts with no extensions. Finding, loading and
// running extensions is the script work; until then there is nothing to
// deliver to. Main thread only.
class ScriptSystem : public QObject
{
    Q_OBJECT
public:
    explicit ScriptSystem(QObject *parent = nullptr);
    ~ScriptSystem() override;

    // Hooks the system into the runtime core's event road (the "lua.log"
    // broadcast of every log line). Later calls do nothing.
    void init();
    bool isInitialized() const { return initialized_; }

    // Posts the event to every loaded extension; nothing happens while none
    // is loaded.
    void dispatchEvent(const QString &name, const QString &text);
    void dispatchEventStrings(const QString &name, const QStringList &strings);

private:
    bool initialized_ = false;
};

} // namespace silk
