/*
 * Hashes bytes with MD5 through Qt, returning the lowercase hex digest.
 */
#include "md5hex.h"

#include <QCryptographicHash>

QString Md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
