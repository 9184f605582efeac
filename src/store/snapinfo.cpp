/*
 * Builds an immutable snapshot record from its text, time and page id.
 */
#include "snapinfo.h"

SnapInfo::SnapInfo(const QString &text, qint64 time, int section_id, QObject *parent)
    : QObject(parent)
    , text_(text)
    , time_(time)
    , section_id_(section_id)
{
}
