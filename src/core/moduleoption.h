#pragma once

#include <QString>

namespace silk {

// Options of the markdown module, keyed by these numbers. The table is
// written during start-up before any worker thread runs and only read after.
enum ModuleOption {
    kOptionCodeGutter = 1, // bool: wider code-block margin with a gutter
    kOptionFormulaResourceDir = 2, // QString: the formula typesetter's resources
};

void SetModuleOptionString(int key, const QString &value);
// The value as text; empty when the key was never set.
QString GetModuleOptionString(int key);
// The value as a bool; false when the key was never set.
bool GetModuleOptionBool(int key);

} // namespace silk
