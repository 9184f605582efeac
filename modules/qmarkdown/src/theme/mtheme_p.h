#pragma once

namespace MThemePrivate {
// Replaces the process's scale; for tests that need a given scale whatever
// ran before them in the process.
void setScale(double scale);
} // namespace MThemePrivate
