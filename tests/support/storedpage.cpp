/*
 * Opens the database read-only and reads one section row's content by id. It decodes that content
 * from Base64 and then as UTF-8. When opening, preparing, binding or stepping fails, it returns an
 * empty string.
 */
#include "storedpage.h"

#include <QByteArray>

#include <sqlite3.h>

namespace pennaro::test {

QString StoredPageContent(const QString &db_path, qint64 page_id)
{
    sqlite3 *db = nullptr;
    QString content;
    if (sqlite3_open_v2(db_path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "select content from section where id=?", -1, &stmt, nullptr)
                == SQLITE_OK
            && sqlite3_bind_int64(stmt, 1, page_id) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            content = QString::fromUtf8(
                QByteArray::fromBase64(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        // sqlite3_finalize accepts a null statement, so it runs even when prepare failed.
        sqlite3_finalize(stmt);
    }
    // This also runs after a failed open, which can still leave a handle to release.
    sqlite3_close(db);
    return content;
}

} // namespace pennaro::test
