#pragma once

#include <QString>

namespace Core {

// The program's files are for its user alone: notes, settings, the log and
// crash dumps may be read by nobody else on a shared machine.
//
// RestrictNewFiles sets the process's file-creation mask to 077, so that
// every file the program or its libraries (SQLite, leveldb, the log) create
// is 0600 and every directory 0700, whatever mode they ask for. The program
// starts no other programs, so nothing else inherits the mask.
// ProtectDirectories makes the application's data and cache directories
// 0700, tightening them when an earlier run or another program left them
// wider; what lies inside is then out of reach of others even where its
// own mode is wider. Main thread, at start-up, once the application object
// exists (the directories' names come from it).
class PrivateFiles
{
public:
    static void RestrictNewFiles();
    static void ProtectDirectories();

    // Makes `dir` (and its missing parents, which get 0700 as well) and
    // clears the group and other bits of `dir` itself. False (logged) when it
    // cannot be made or changed.
    static bool MakePrivateDirectory(const QString &dir);
};

} // namespace Core
