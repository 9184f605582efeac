#pragma once

#include <QString>

namespace pennaro {

// The path of a file named `name` (which may contain "/") in the application
// data directory, creating that directory when it is missing. Everything the
// stores write lives there.
QString StoreWritePath(const QString &name);

} // namespace pennaro
