#pragma once

// Process-wide table of the live document objects (node-tree nodes, render
// nodes, render trees, HTML-to-markdown nodes), by address, for finding
// leaked objects in a debugger or a test. Node trees are built on the page
// load worker and used and freed on the main thread, so the table is locked.
//
// The table is kept only when asked for: by track(), or from the start when
// the environment sets PENNARO_TRACK_OBJECTS=1 (a debugging session). A
// large page registers and removes hundreds of thousands of objects, each a
// lookup in a table too large for the cache: a quarter of a long
// paragraph's load went to a table nobody reads.

#include <QString>

#include <map>

namespace DebugObjectRegistry {

// From now on, objects are recorded. Objects made before are not, and
// removing one of them changes nothing.
void track();
bool tracking();

// Inserts the entry, or renames an existing one; nothing while not tracking.
void registerDebugObject(const void *address, const QString &typeName);
void unregisterDebugObject(const void *address);

// A copy of the table. REQUIRES: tracking() (a count of objects nobody
// recorded would pass any leak check, so asking for one aborts).
std::map<const void *, QString> snapshot();
// Number of live objects of that type name. REQUIRES: tracking().
int count(const QString &typeName);

} // namespace DebugObjectRegistry
