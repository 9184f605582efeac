#pragma once

#include "scriptsystem.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include <mutex>

namespace silk::test {

// What the test library's t.report(key, value) recorded: the reporting
// extension's id, the key, and the value as Lua's tostring gives it.
struct Report
{
    qint64 extension = 0;
    QString key;
    QString value;
};

// Every report of the process, in the order made. Any thread.
class ScriptRecorder
{
public:
    static ScriptRecorder &Get();

    void add(Report report);
    void clear();
    std::vector<Report> reports() const;
    // The values reported under `key`, in order; by one extension when
    // `extension` is not 0.
    QStringList values(const QString &key, qint64 extension = 0) const;
private:
    mutable std::mutex mutex_;
    std::vector<Report> reports_;
};

// The library "t" that test extensions call:
//   t.report(key, value)  records a Report;
//   t.done()              records the key "done";
//   t.ref(f)              stores f and returns its reference id;
//   t.run(id, ...)        ScriptExtention::RunLuaHandler with the arguments;
//   t.wait_file(path)     blocks the extension thread until the file exists;
//   t.sleep(ms)           sleeps;
//   t.ui_echo(value)      a waiting call whose UI work runs the hook set
//                         with SetUiEchoHook and answers the value.
ScriptLibrary TestLibrary();
// UI thread; an empty hook does nothing.
void SetUiEchoHook(std::function<void()> hook);

// Runs the event loop until `done` holds; false after `timeoutMs`. The time
// only bounds a failing test; nothing is measured.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs = 60000);

} // namespace silk::test
