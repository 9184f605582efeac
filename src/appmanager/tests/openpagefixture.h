#pragma once

// What the manager's save-on-leave tests share: the main window's page
// editor where the screens put it, and a page's stored text read back from
// the database file.
#include <QByteArray>
#include <QString>

#include "pathhelper.h"
#include "storedpage.h"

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
    return StoredPageContent(PathHelper::GetWritePath("data/db_0.sqlite"), page_id);
}

} // namespace pennaro::test
