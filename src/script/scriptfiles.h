#pragma once

// Whole files read for scripts (qt.readText, system.file). A script names any
// path: a FIFO or a device never ends, and a huge file would be held in
// memory twice, so only regular files up to a cap are read.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

namespace silk {

// The largest file scripts may read whole, in bytes; 64 MiB unless set. Any
// thread.
constexpr std::size_t kDefaultScriptFileReadLimit = std::size_t(64) << 20;
std::size_t ScriptFileReadLimit();
void SetScriptFileReadLimit(std::size_t bytes);

// The bytes of the regular file at `path` (symbolic links followed) when it
// holds at most ScriptFileReadLimit() bytes; nothing otherwise. A missing
// file gives nothing quietly; anything else that gives nothing (not a
// regular file, past the cap, unreadable) logs one warning line starting
// with `caller`.
std::optional<QByteArray> ReadScriptFile(const QString &path, const char *caller);

} // namespace silk
