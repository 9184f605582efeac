#pragma once

// Process-wide table of the live document objects (node-tree nodes, render
// nodes, render trees, HTML-to-markdown nodes), by address, for finding
// leaked objects in a debugger or a test. Node trees are built on the page
// load worker and used and freed on the main thread, so the table is locked.

#include <QString>

#include <map>

namespace DebugObjectRegistry {

// Inserts the entry, or renames an existing one.
void registerDebugObject(const void *address, const QString &typeName);
void unregisterDebugObject(const void *address);

// A copy of the table.
std::map<const void *, QString> snapshot();
// Number of live objects of that type name.
int count(const QString &typeName);

} // namespace DebugObjectRegistry
