#pragma once

#include <QString>

// Where the program's files live. Everything the program writes goes below
// the application data directory; read-only resources are looked up beside
// the program first. Any thread may call these.
class PathHelper
{
public:
    // The per-user writable application data directory (not created here).
    static QString GetAppDataLocation();

    // The clean path of `name` below the application data directory. Creates
    // that directory when it is missing, but nothing below it, so `name` may
    // hold "/" only for directories that exist or are made by the caller.
    static QString GetWritePath(const QString &name);

    // Makes the directory `name` below the application data directory (one
    // level). True when it exists afterwards; logs and returns false otherwise.
    static bool CreateWriteDirectory(const QString &name);

    // The first existing file or directory named `name` beside the program, in
    // the installed data directory, or in the application data directory; a
    // null string when none exists. The working directory is never searched:
    // the directory a user starts the program from must not supply resources.
    static QString GetResourcePath(const QString &name);

    // The read-only data directory of an installed program: "share/pennaro"
    // of the tree the program was installed into, or of the configured prefix.
    static QString GetInstalledDataLocation();

    // The text after the last "." of the URL's decoded file name; empty when
    // the file name holds no ".".
    static QString GetUrlExtension(const QString &url);
};
