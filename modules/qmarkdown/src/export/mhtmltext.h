#pragma once

// The text an HTML exporter writes into: UTF-16 (a QString) for HTML handed
// out as a string, or UTF-8 bytes for the save path, which reads UTF-8 and
// would otherwise hold the page's HTML twice and convert all of it. The
// bytes are those QString::toUtf8() gives of the same text written as a
// string: a surrogate pair split between two appends is still one
// character, and a lone surrogate is written as '?'.
//
// Or no text at all (Encoding::Elements): the elements and texts go to an
// element reader as they are written, which builds the tree the HTML would
// read as, and the save path neither writes nor reads the page's HTML.
// Markup is then written only through startTag() and the calls after it;
// texts (what is written outside a tag) go unescaped, attribute values as
// in HTML (escaped), and are read back when the attribute ends. What the
// reader declines, or what cannot be handed on so, ends the hand-over
// (elementsRead() is false).

#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include <array>

#include "dom/mhtmldom.h"

class MHtmlText
{
public:
    enum class Encoding { Utf16, Utf8, Elements };

    explicit MHtmlText(Encoding encoding = Encoding::Utf16);
    // Encoding::Elements, handed to `reader`, which must outlive this.
    explicit MHtmlText(silk::MHtmlElementReader *reader);

    // Markup, written as HTML or handed on as elements. The names are
    // literals, which elements keep without a copy.
    // "<name"; attributes and the end of the tag follow.
    void startTag(QLatin1String name);
    // ` name="`: what is written up to endAttribute() is the value.
    void beginAttribute(QLatin1String name, char quote = '"');
    void endAttribute();
    // endAttribute(), or the attribute taken back when its value is empty.
    void endAttributeUnlessEmpty();
    // ` name="value"` of a literal value that needs no escapes, which
    // elements keep without a copy.
    void literalAttribute(QLatin1String name, QLatin1String value, char quote = '"');
    // ">", "/>" or " />".
    void endStartTag(QLatin1String closing);
    // Takes back the start tag begun last, with its attributes.
    void cancelStartTag();
    // "</name>".
    void endTag(QLatin1String name);

    bool writesElements() const { return encoding_ == Encoding::Elements; }
    bool inAttribute() const { return valueOpen_; }
    // Ends the hand-over of elements: what is written next cannot be.
    void decline() { declined_ = true; }
    // Hands on the last text; false when the hand-over ended early.
    bool finishElements();
    // About the bytes the HTML would take, for the reader's estimates.
    int elementBytes() const { return elementBytes_; }

    MHtmlText &operator+=(QLatin1String text);
    MHtmlText &operator+=(QChar c) { return append(&c, 1); }
    MHtmlText &operator+=(const QString &text) { return append(text.constData(), text.size()); }
    MHtmlText &append(const QChar *text, int size);

    // What was written from `from` on, to be written again as it is:
    // with Encoding::Elements a part of a value, or attributes.
    struct Piece
    {
        QString utf16;
        QByteArray utf8;
        silk::MHtmlAttributes attributes;
        int attributeBytes = 0;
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
    // Elements: markup outside startTag() cannot be handed on.
    bool inTagOutsideValue() const { return tagOpen_ && !valueOpen_; }
    void flushElementText();
    // The value written since beginAttribute() as it reads (references
    // decoded); false when it holds one the writers never write.
    bool readValue(QByteArray *value);
    // A literal's bytes, without a copy. The few names and values written
    // as literals are handed on again and again: each shares one array,
    // told by the literal's address (a literal's bytes never change).
    QByteArray literal(QLatin1String text);

    Encoding encoding_;
    silk::MHtmlElementReader *reader_ = nullptr;
    // Where the start tag, the attribute and its value begin (text), and
    // what is open.
    int tagStart_ = 0;
    int attributeStart_ = 0;
    int valueStart_ = 0;
    char quote_ = '"';
    bool tagOpen_ = false;
    bool valueOpen_ = false;
    bool declined_ = false;
    // Elements: the start tag being written. Its value, like a text, is
    // written into utf8_.
    QLatin1String tagName_;
    QLatin1String attributeName_;
    silk::MHtmlAttributes attributes_;
    int attributeBytes_ = 0;
    // The values read last, handed on again for the same bytes: the frames,
    // lists and links of a page repeat a few values many times.
    std::array<QByteArray, 64> recentValues_;
    std::array<QByteArray, 16> literals_;
    size_t nextLiteral_ = 0;
    int elementBytes_ = 0;
    QString utf16_;
    QByteArray utf8_;
    // A high surrogate that ended an append is written as '?' at once, as
    // it is alone unless the next unit is its pair: the offset of that '?'
    // (-1 when there is none), and the surrogate. Markup written after it
    // and taken off again (chop) leaves it the last byte once more.
    int loneHighAt_ = -1;
    ushort loneHigh_ = 0;
};
