/*
 * Keeps module options in one static hash keyed by option number; a missing key converts to an
 * empty string or to false.
 */
#include "moduleoption.h"

#include <QHash>
#include <QVariant>

namespace silk {

namespace {

QHash<int, QVariant> &Options()
{
    static QHash<int, QVariant> options;
    return options;
}

} // namespace

void SetModuleOptionString(int key, const QString &value)
{
    Options().insert(key, value);
}

QString GetModuleOptionString(int key)
{
    return Options().value(key).toString();
}

bool GetModuleOptionBool(int key)
{
    return Options().value(key).toBool();
}

} // namespace silk
