/*
 * Builds the object store's version-1 request signature. ObjectStoreStringToSign turns a request
 * into the canonical text to sign, and ObjectStoreAuthorization signs that text with HmacSha1
 * through OpenSSL. ContentMd5 and HttpDate make the values a caller puts in the request's fields
 * before signing.
 */
#include "objectstoresigner.h"

#include <QCryptographicHash>
#include <QLocale>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

QByteArray ObjectStoreStringToSign(const ObjectStoreRequest &request)
{
    QList<QPair<QByteArray, QByteArray>> ossHeaders;
    for (const auto &header : request.headers) {
        const QByteArray name = header.first.trimmed().toLower();
        // Names are trimmed and lower-cased before the prefix test, so "X-OSS-Meta-A" counts as
        // "x-oss-meta-a".
        if (name.startsWith("x-oss-"))
            ossHeaders.append({ name, header.second.trimmed() });
    }
    // A stable sort on the name alone: two headers of one name each keep their own line, in their
    // input order.
    std::stable_sort(ossHeaders.begin(), ossHeaders.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });

    QByteArray text = request.verb + '\n' + request.contentMd5 + '\n' + request.contentType + '\n'
        + request.date + '\n';
    for (const auto &header : ossHeaders)
        text += header.first + ':' + header.second + '\n';
    // Bucket and key go in as UTF-8, with no escaping done here.
    text += '/' + request.bucket.toUtf8() + '/' + request.key.toUtf8();
    return text;
}

QByteArray ObjectStoreAuthorization(
    const QByteArray &keyId, const QByteArray &secret, const ObjectStoreRequest &request)
{
    return "OSS " + keyId + ':' + HmacSha1(secret, ObjectStoreStringToSign(request)).toBase64();
}

QByteArray HmacSha1(const QByteArray &key, const QByteArray &message)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // When OpenSSL fails, the result is an empty array.
    if (!HMAC(EVP_sha1(), key.constData(), key.size(),
            reinterpret_cast<const unsigned char *>(message.constData()),
            static_cast<size_t>(message.size()), digest, &length))
        return {};
    return QByteArray(reinterpret_cast<const char *>(digest), static_cast<int>(length));
}

QByteArray ContentMd5(const QByteArray &body)
{
    return QCryptographicHash::hash(body, QCryptographicHash::Md5).toBase64();
}

QByteArray HttpDate(const QDateTime &when)
{
    // The C locale: day and month names must be English whatever the
    // user's language.
    return QLocale::c()
        .toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
        .toLatin1();
}
