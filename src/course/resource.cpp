/*
 * Stores the server id, warning only when a non-zero id changes.
 */
#include "resource.h"

#include <QDebug>

namespace pennaro {

void Resource::SetResId(qint64 id)
{
    if (res_id != 0 && res_id != id)
        qWarning() << "resource set res id maybe wrong:" << res_id << id;
    res_id = id;
}

} // namespace pennaro
