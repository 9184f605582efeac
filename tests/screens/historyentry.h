// One entry of the server's history of a page, as the sync client hands it
// on: shared by the tests that fill the history window.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace pennaro::test {

inline QString HistoryEntry(qint64 time, const QString &patch)
{
    const QJsonObject entry { { "time", double(time) }, { "md5", QString("md5-%1").arg(time) },
        { "diff", QString::fromLatin1(patch.toUtf8().toBase64()) } };
    return QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
}

} // namespace pennaro::test
