#pragma once

// The text an HTML exporter writes into: UTF-16 (a QString) for HTML handed
// out as a string, or UTF-8 bytes for the save path, which reads UTF-8 and
// would otherwise hold the page's HTML twice and convert all of it. The
// bytes are those QString::toUtf8() gives of the same text written as a
// string: a surrogate pair split between two appends is still one
// character, and a lone surrogate is written as '?'.

#include <QByteArray>
#include <QLatin1String>
#include <QString>

class MHtmlText
{
public:
    enum class Encoding { Utf16, Utf8 };

    explicit MHtmlText(Encoding encoding = Encoding::Utf16);

    MHtmlText &operator+=(QLatin1String text);
    MHtmlText &operator+=(QChar c) { return append(&c, 1); }
    MHtmlText &operator+=(const QString &text) { return append(text.constData(), text.size()); }
    MHtmlText &append(const QChar *text, int size);

    // What was written from `from` on, to be written again as it is.
    struct Piece
    {
        QString utf16;
        QByteArray utf8;
    };
    Piece piece(int from) const;
    MHtmlText &operator+=(const Piece &piece);

    // Room for `size` more units (characters, or bytes in UTF-8).
    void reserve(int size);
    // Units written: comparable with each other, and what chop() counts
    // after ASCII text.
    int length() const;
    // Takes off the last `size` units, which must be ASCII.
    void chop(int size);

    // The whole text; the UTF-8 bytes are left empty by takeUtf8().
    QString toString() const;
    QByteArray takeUtf8();
    // The UTF-8 bytes written so far (empty in UTF-16).
    const QByteArray &utf8() const { return utf8_; }
    // Forgets what was written, keeping the room reserved for it.
    void clearKeepingRoom();

private:
    void appendUtf8(const ushort *text, const ushort *end);

    Encoding encoding_;
    QString utf16_;
    QByteArray utf8_;
    // A high surrogate that ended an append is written as '?' at once, as
    // it is alone unless the next unit is its pair: the offset of that '?'
    // (-1 when there is none), and the surrogate. Markup written after it
    // and taken off again (chop) leaves it the last byte once more.
    int loneHighAt_ = -1;
    ushort loneHigh_ = 0;
};
