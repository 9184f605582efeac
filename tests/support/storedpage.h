#pragma once

#include <QString>

namespace pennaro::test {

// The page's markdown as the database file at `db_path` holds it now (the
// column keeps Base64 of UTF-8), read on a connection of its own; empty
// when the page or the file is missing.
QString StoredPageContent(const QString &db_path, qint64 page_id);

} // namespace pennaro::test
