#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace pennaro {

// A page's markdown read from its stored form, the Base64 text of its UTF-8
// bytes, keeping that form for the write that follows: a sync downloads
// thousands of pages and stores each as it came instead of encoding it
// again. base64() always decodes to exactly text(): the form that came when
// it is the one encoding text() gives, else a fresh encoding.
class PageText
{
public:
    // Strict: a character outside the Base64 alphabet, misplaced padding or
    // bytes that are not well-formed UTF-8 give no text.
    static std::optional<PageText> FromBase64(const QByteArray &base64);

    const QString &text() const { return text_; }
    const QByteArray &base64() const { return base64_; }

private:
    PageText(QString text, QByteArray base64);

    QString text_;
    QByteArray base64_;
};

} // namespace pennaro
