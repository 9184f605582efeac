#pragma once

// What the manager's save-on-leave tests share: the main window's page
// editor where the screens put it, and a page's stored text read back from
// the database file.
#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include "pathhelper.h"

namespace pennaro::test {

// The main window's page editor where the screens put it.
inline const QByteArray kMainWindow = R"(
import QtQuick 2.15
import QtQuick.Window 2.15
import com.corvane 1.0
Window {
    width: 400; height: 300
    Item {
        objectName: "main_window_view"; anchors.fill: parent
        Item {
            objectName: "markdown_root_object"; anchors.fill: parent
            MarkdownTextEdit { objectName: "edit_markdown"; anchors.fill: parent; property bool modified: false }
        }
    }
}
)";

// The page's stored markdown, read from the file on a private connection.
inline QString StoredContent(qint64 page_id)
{
    const QString path = PathHelper::GetWritePath("data/db_0.sqlite");
    sqlite3 *db = nullptr;
    QString content;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "select content from section where id=?", -1, &stmt, nullptr)
                == SQLITE_OK
            && sqlite3_bind_int64(stmt, 1, page_id) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            content = QString::fromUtf8(QByteArray::fromBase64(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return content;
}

} // namespace pennaro::test
