#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// The request signature of the object store (its version-1 header scheme):
//
//   Authorization: OSS <key id>:<base64(HMAC-SHA1(secret, string to sign))>
//   string to sign = verb "\n" Content-MD5 "\n" Content-Type "\n" Date "\n"
//                    canonical x-oss- headers  "/" bucket "/" key
//
// where each x-oss- header is "name:value\n" with the name lower-cased,
// sorted by name. Pure functions of their arguments; any thread.
struct ObjectStoreRequest
{
    QByteArray verb;
    QByteArray contentMd5;
    QByteArray contentType;
    QByteArray date;
    // Headers whose name begins with "x-oss-" (any case); others are ignored.
    QList<QPair<QByteArray, QByteArray>> headers;
    QString bucket;
    QString key;
};

QByteArray ObjectStoreStringToSign(const ObjectStoreRequest &request);
// The value of the Authorization header.
QByteArray ObjectStoreAuthorization(
    const QByteArray &keyId, const QByteArray &secret, const ObjectStoreRequest &request);

// HMAC-SHA1 (RFC 2104) of the message under the key, 20 raw bytes.
QByteArray HmacSha1(const QByteArray &key, const QByteArray &message);
// The Content-MD5 value of a body (RFC 1864): base64 of the raw MD5.
QByteArray ContentMd5(const QByteArray &body);
// An HTTP date (RFC 7231 IMF-fixdate): "Sun, 06 Nov 1994 08:49:37 GMT".
QByteArray HttpDate(const QDateTime &when);
