#include "savekillpages.h"

#include <QRegularExpression>

namespace pennaro::test {

namespace {

QString Line(int id, qint64 version)
{
    return QStringLiteral("page %1 version %2 | ").arg(id).arg(version);
}

} // namespace

QString KilledPageText(int id, qint64 version)
{
    // From one line to some 12 KB: several database pages for the longer ones.
    return Line(id, version).repeated(int(1 + (version * 37 + id) % 500));
}

bool IsWholeVersion(int id, const QString &text)
{
    static const QRegularExpression head(QStringLiteral("^page (\\d+) version (\\d+) \\| "));
    const QRegularExpressionMatch match = head.match(text);
    return match.hasMatch() && match.captured(1).toInt() == id
        && text == KilledPageText(id, match.captured(2).toLongLong());
}

} // namespace pennaro::test
