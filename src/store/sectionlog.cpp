#include "sectionlog.h"

#include <QQmlEngine>

namespace pennaro {

SectionLog::SectionLog(qint64 time, const QString &diff, const QString &md5)
    : time_(time)
    , diff_(diff)
    , md5_(md5)
{
    // Handed to QML without a parent; the list that holds it deletes it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

} // namespace pennaro
