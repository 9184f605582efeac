#pragma once

#include <QString>

// Start at login through the desktop's autostart directory: an entry
// "<application name>.desktop" in "$XDG_CONFIG_HOME/autostart" that runs the
// program file. Main thread.

// Whether the entry exists, whoever wrote it; its command is not compared
// with the program's path.
bool GetLaunchAtLoginStatus();

// On: writes the entry for the program file; off: removes it. Failures are
// not reported here: callers read the state back with the getter.
void SetLaunchAtLoginStatus(bool on);

// The entry's path.
QString LaunchAtLoginEntryPath();

// The entry's text for a program path: its Exec line quotes the path as one
// argument, so that any path (spaces, quotes, '$', '%', backslashes) runs as
// it is.
QString LaunchAtLoginEntryText(const QString &program);
