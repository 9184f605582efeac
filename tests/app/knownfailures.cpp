/*
 * Reads the known-failures file into a map from case name to reason, skipping blank and "#" lines.
 */
#include "knownfailures.h"

#include <QFile>

namespace pennaro::test {

bool ReadKnownFailures(const QString &path, QMap<QString, QString> *known, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = path + ": " + file.errorString();
        return false;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // A line without a blank gives an empty reason, and a repeated name keeps the last reason
        // because insert replaces.
        known->insert(line.section(' ', 0, 0), line.section(' ', 1).trimmed());
    }
    return true;
}

} // namespace pennaro::test
