// A page's text read from its stored Base64 form: what is accepted, and that
// the form kept for the write always decodes to exactly the text.
#include <random>

#include <gtest/gtest.h>

#include "course/pagetext.h"

namespace pennaro {
namespace {

// What the encoder writes for `text`: the only form a page may be stored in.
QByteArray Encoded(const QString &text)
{
    return text.toUtf8().toBase64();
}

struct Case
{
    const char *what;
    QByteArray base64;
    bool accepted;
    QString text;
    // The form that came is kept as it is.
    bool kept;
};

TEST(PageText, KeepsTheFormThatCameOnlyWhenItIsTheOneTheTextEncodesTo)
{
    const Case cases[] = {
        { "plain", "IyBoaQ==", true, "# hi", true },
        { "empty", "", true, "", true },
        { "no padding needed", "YWJj", true, "abc", true },
        { "two bytes in the last quad", "YWI=", true, "ab", true },
        { "missing padding", "IyBoaQ", true, "# hi", false },
        { "bits beyond the data, one byte left", "YR==", true, "a", false },
        { "bits beyond the data, two bytes left", "YWJ=", true, "ab", false },
        { "a byte order mark at the start is dropped", "77u/IyBoaQ==", true, "# hi", false },
        { "a byte order mark inside stays", "I++7v2hp", true, QString::fromUtf16(u"#\uFEFFhi"),
            true },
        { "noncharacters stay", "77++77+/", true, QString(QChar(0xFFFE)) + QChar(0xFFFF), true },
        { "a NUL stays", "YQBi", true, QString::fromUtf8("a\0b", 3), true },
        { "outside the basic plane", "8J+YgA==", true, QString::fromUtf16(u"\U0001F600"), true },
        { "a character outside the alphabet", "a@b=", false, "", false },
        { "a blank inside", "Y Q==", false, "", false },
        { "padding in the middle", "YQ==YQ==", false, "", false },
        { "an overlong sequence", "wK8=", false, "", false },
        { "an encoded surrogate", "7aCA", false, "", false },
        { "a cut sequence", "5Lg=", false, "", false },
        { "beyond U+10FFFF", "9JCAgA==", false, "", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PageText> page = PageText::FromBase64(c.base64);
        ASSERT_EQ(bool(page), c.accepted);
        if (!page)
            continue;
        EXPECT_EQ(page->text(), c.text);
        EXPECT_EQ(page->base64(), Encoded(page->text()));
        EXPECT_EQ(page->base64().constData() == c.base64.constData(), c.kept);
    }
}

const QByteArray kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Random texts, each in its own form and in the forms the decoder also
// accepts: whatever is kept decodes to exactly the text.
TEST(PageText, TheKeptFormAlwaysDecodesToTheText)
{
    std::mt19937 random(20261213);
    const char32_t specials[] = { 0xFEFF, 0xFFFE, 0xFFFF, 0xFFFD, 0, 0x10FFFF, 0x7F, 0x80, 0x800 };
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = int(random() % 12);
        for (int i = 0; i < length; ++i) {
            char32_t c = random() % 4 == 0 ? specials[random() % std::size(specials)]
                                           : char32_t(random() % 0x110000);
            if (c >= 0xD800 && c <= 0xDFFF)
                c = 'x';
            text += QString::fromUcs4(&c, 1);
        }
        QByteArray canonical = Encoded(text);
        QByteArray unpadded = canonical;
        while (unpadded.endsWith('='))
            unpadded.chop(1);
        // The last character before the padding with a bit set beyond the
        // data: the next one in the alphabet.
        QByteArray stray = canonical;
        const int last = stray.indexOf('=') - 1;
        if (last >= 0)
            stray[last] = kAlphabet[kAlphabet.indexOf(stray[last]) + 1];
        for (const QByteArray &form : { canonical, unpadded, stray }) {
            const std::optional<PageText> page = PageText::FromBase64(form);
            if (!page)
                continue;
            ASSERT_EQ(page->base64(), Encoded(page->text())) << form.toStdString();
            ASSERT_EQ(QByteArray::fromBase64(page->base64()), page->text().toUtf8());
        }
    }
}

} // namespace
} // namespace pennaro
