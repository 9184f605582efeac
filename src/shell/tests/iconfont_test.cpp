// The screens' icon font: every icon the embedded QML names exists in it,
// both family names the screens use resolve to it, and each icon draws.
#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include "qtawesome.h"

namespace {

constexpr const char *kFontPath = ":/fonts/fontawesome-pro-light-300.ttf";
constexpr const char *kFamily = "Pennaro Icons";

// Private-use code points named in the embedded screens, either escaped
// ("\uf00d") or written as the character itself.
QSet<uint> IconCodePointsOfScreens()
{
    QSet<uint> found;
    const QRegularExpression escaped(QStringLiteral("\\\\u([fF][0-9a-fA-F]{3})"));
    QDirIterator files(QStringLiteral(":/qml"), { "*.qml", "*.js" }, QDir::Files,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = escaped.globalMatch(text); it.hasNext();)
            found.insert(it.next().captured(1).toUInt(nullptr, 16));
        for (const QChar c : text) {
            if (c.unicode() >= 0xF000 && c.unicode() <= 0xF8FF)
                found.insert(c.unicode());
        }
    }
    return found;
}

// Ink drawn by one glyph of `family`, as an image of the glyph alone.
QImage Draw(const QString &family, uint code_point)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(32);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, QString(QChar(code_point)));
    return image;
}

int InkedPixels(const QImage &image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0;
    }
    return inked;
}

class IconFont : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static QtAwesome awesome;
        ASSERT_TRUE(awesome.initFontAwesome());
    }
};

TEST_F(IconFont, EveryIconOfTheScreensIsInTheFont)
{
    QFile file(kFontPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRawFont font(file.readAll(), 16);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), kFamily);
    const QSet<uint> icons = IconCodePointsOfScreens();
    // The window frame's and the controls' own icons are among them.
    EXPECT_TRUE(icons.contains(0xF00C) && icons.contains(0xF107));
    for (const uint icon : icons)
        EXPECT_TRUE(font.supportsCharacter(icon)) << "U+" << QString::number(icon, 16).toStdString();
}

TEST_F(IconFont, TheScreensFamilyNamesResolveToIt)
{
    for (const char *name : { "Font Awesome 5 Pro", "Font Awesome 5 Pro Light" }) {
        QFont font(name);
        font.setPixelSize(14);
        EXPECT_EQ(QFontInfo(font).family(), kFamily) << name;
    }
}

TEST_F(IconFont, EachIconDraws)
{
    for (const uint icon : IconCodePointsOfScreens()) {
        EXPECT_GT(InkedPixels(Draw("Font Awesome 5 Pro Light", icon)), 20)
            << "U+" << QString::number(icon, 16).toStdString();
    }
}

// Four icons the screens name are borrowed from look-alikes of the font.
TEST_F(IconFont, BorrowedIconsDrawAsTheirLookAlikes)
{
    const std::pair<uint, uint> borrowed[] = {
        { 0xF2FA, 0xF2D0 }, { 0xF348, 0xF100 }, { 0xF347, 0xF101 }, { 0xF40F, 0xF35D }
    };
    for (const auto &[wanted, look_alike] : borrowed) {
        const QImage drawn = Draw("Font Awesome 5 Pro", wanted);
        EXPECT_GT(InkedPixels(drawn), 20);
        EXPECT_EQ(drawn, Draw("Font Awesome 5 Pro", look_alike))
            << "U+" << QString::number(wanted, 16).toStdString();
    }
}

} // namespace
