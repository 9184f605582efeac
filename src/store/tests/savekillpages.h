#pragma once

// The page and setting texts of the save-under-kill test, shared by the
// child that saves them and the test that checks what survived: version `v`
// of page (or setting) `id` is one line repeated a number of times that
// changes with the version, so a row holding parts of two versions, or a cut
// one, is told apart from every whole version.

#include <QString>

namespace pennaro::test {

constexpr int kKillPages = 8;

QString KilledPageText(int id, qint64 version);

// True when `text` is exactly some version of page `id`.
bool IsWholeVersion(int id, const QString &text);

} // namespace pennaro::test
