#pragma once

// A list of cases expected to fail today, one a line: the case's name, a
// blank, and what goes wrong. Lines starting with "#" and empty lines are
// comments.
#include <QMap>
#include <QString>

namespace pennaro::test {

// Name -> what goes wrong; false, with the reason in `error`, when the file
// cannot be read.
bool ReadKnownFailures(const QString &path, QMap<QString, QString> *known, QString *error);

} // namespace pennaro::test
