// The theme: the scale table, the main window size, the palette read
// through the proxy, and the scale and fonts a real X server of a given
// dots per inch gives (a private Xvfb per case, the probe program on it).
#include <gtest/gtest.h>

#include "logcapture.h"
#include "theme.h"

#include <QMap>
#include <QMetaProperty>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>

namespace {

// A palette whose every value is its own: row i gives the colour (i, 1, 2)
// and fonts of pixel size 100 + i, so a getter forwarded to the wrong row
// shows.
class NumberedTheme : public stone::Theme
{
public:
    // Numbers each palette property from 0 in the order STONE_THEME_PROPERTIES lists them, so a
    // row matches the property's place among Theme's own properties.
    NumberedTheme()
    {
        int row = 0;
#define NUMBER_ROW(Type, name, bright) rows_[#name] = row++;
        STONE_THEME_PROPERTIES(NUMBER_ROW, STONE_THEME_IGNORE)
#undef NUMBER_ROW
    }
// Each getter looks up its own row by name and passes it to QColorOf or QFontOf, chosen by pasting
// the property's type onto "Of".
#define NUMBERED_GETTER(Type, name, bright) \
    Type name() const override { return Type##Of(rows_.value(#name)); }
    STONE_THEME_PROPERTIES(NUMBERED_GETTER, STONE_THEME_IGNORE)
#undef NUMBERED_GETTER

    static QColor QColorOf(int row) { return QColor(row, 1, 2); }
    static QFont QFontOf(int row)
    {
        QFont font;
        font.setPixelSize(100 + row);
        return font;
    }

private:
    QMap<QString, int> rows_;
};

} // namespace

TEST(Theme, ScaleIsTheNearestQuarterStepOfTheDotsPerInch)
{
    // The scale is dpi / 96 rounded to a quarter. 100 gives 1.04, so 1. 108 gives 1.125, exactly
    // halfway, which rounds up to 1.25. 72 gives 0.75, which yields 1 and logs a warning that
    // occurs for that case alone.
    const std::pair<qreal, float> cases[] = { { 96, 1 }, { 100, 1 }, { 108, 1.25f }, { 120, 1.25f },
        { 144, 1.5f }, { 192, 2 }, { 72, 1 } };
    for (const auto &[dpi, scale] : cases) {
        SCOPED_TRACE(dpi);
        pennaro::test::LogCapture log;
        EXPECT_EQ(stone::Theme::scaleForDpi(dpi), scale);
        EXPECT_EQ(log.count("scale is too small: 72"), dpi == 72 ? 1 : 0);
    }
}

TEST(Theme, MainWindowSizeStaysWithinTheAvailableArea)
{
    // At scale 1 the size is 1140 x 810. Scale 2 would double it, but each side is held to 80% of
    // the width and 90% of the height, giving 1536 x 936. A 1280-wide area caps only the width, at
    // 1024.
    EXPECT_EQ(stone::Theme::mainWindowSizeIn(QSize(1920, 1040), 1), QSize(1140, 810));
    EXPECT_EQ(stone::Theme::mainWindowSizeIn(QSize(1920, 1040), 2), QSize(1536, 936));
    EXPECT_EQ(stone::Theme::mainWindowSizeIn(QSize(1280, 1040), 1), QSize(1024, 810));
}

TEST(Theme, TheProxyForwardsEveryPaletteProperty)
{
    NumberedTheme target;
    stone::ThemeProxy proxy(nullptr, &target);
    const QMetaObject &meta = stone::Theme::staticMetaObject;
    int forwarded = 0;
    // Walks the properties Theme declares beyond QObject's. Each must have a notify signal named
    // after the property plus "Changed", and rows count from zero at the first such property.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        SCOPED_TRACE(property.name());
        EXPECT_TRUE(property.hasNotifySignal());
        EXPECT_EQ(QByteArray(property.notifySignal().name()), QByteArray(property.name()) + "Changed");
        const int row = i - QObject::staticMetaObject.propertyCount();
        if (row >= 37)
            continue; // the base's own values, the same code in every theme
        const QVariant own = property.read(&target);
        // A font property expects pixel size 100 + row and any other expects the colour (row, 1,
        // 2); for example, row 5 expects QColor(5, 1, 2). The proxy must read the same value, so
        // each proxy getter reaches the matching target getter.
        const QVariant expected = property.type() == QVariant::Font
            ? QVariant(NumberedTheme::QFontOf(row))
            : QVariant(NumberedTheme::QColorOf(row));
        EXPECT_EQ(own, expected);
        EXPECT_EQ(property.read(&proxy), expected);
        ++forwarded;
    }
    EXPECT_EQ(forwarded, 37);
    // 37 palette rows plus the base's own values make 43 properties in all.
    EXPECT_EQ(meta.propertyCount() - QObject::staticMetaObject.propertyCount(), 43);
}

TEST(Theme, BrightPaletteAndBaseColours)
{
    stone::ThemeBright bright;
    EXPECT_EQ(bright.colorMainChapterSelectBg(), QColor(255, 255, 255));
    EXPECT_EQ(bright.colorEditorCaret(), QColor(0x28, 0x2b, 0x2e));
    EXPECT_EQ(bright.colorHeader6(), QColor(6, 6, 7));
    EXPECT_EQ(bright.colorSafe(), QColor(0x43, 0xb5, 0x81));
    EXPECT_EQ(bright.colorDanger(), QColor(0xf0, 0x47, 0x47));
    EXPECT_EQ(bright.fontHeader1().weight(), QFont::Bold);
    EXPECT_EQ(bright.fontSwitchTitle().weight(), QFont::Normal);
    // The field value font is the default font itself, and the default family lists two families.
    EXPECT_EQ(bright.fontFieldValue(), bright.defaultFont());
    EXPECT_EQ(bright.defaultFontFamily(), QString("Helvetica, Microsoft Yahei"));
}

TEST(Theme, RandomColoursAreIndependentAndNeverFullChannels)
{
    stone::ThemeBright theme;
    QSet<QRgb> seen;
    // 2000 draws must keep every channel below 255 with full alpha. More than 1900 of them must be
    // distinct colours.
    for (int i = 0; i < 2000; ++i) {
        const QColor colour = theme.colorRand();
        ASSERT_LT(colour.red(), 255);
        ASSERT_LT(colour.green(), 255);
        ASSERT_LT(colour.blue(), 255);
        ASSERT_EQ(colour.alpha(), 255);
        seen.insert(colour.rgb());
    }
    EXPECT_GT(seen.size(), 1900);
}

TEST(Theme, AChangeAnnouncesEveryPropertyButTheWindowSize)
{
    stone::ThemeBright theme;
    QSignalSpy palette(&theme, &stone::Theme::colorMainDeepChanged);
    QSignalSpy font(&theme, &stone::Theme::fontHeader1Changed);
    QSignalSpy safe(&theme, &stone::Theme::colorSafeChanged);
    QSignalSpy size(&theme, &stone::Theme::mainWindowSizeChanged);
    pennaro::test::LogCapture log;
    // announceChange emits the Changed signal of the sampled palette colour, font and base colour
    // once each, but not mainWindowSizeChanged, and logs the change.
    theme.announceChange();
    EXPECT_EQ(palette.count(), 1);
    EXPECT_EQ(font.count(), 1);
    EXPECT_EQ(safe.count(), 1);
    EXPECT_EQ(size.count(), 0);
    EXPECT_TRUE(log.contains("theme changed"));
}

namespace {

// The probe's lines on a private X server of the given dots per inch and a
// 1920 x 1040 screen (no window manager: all of it is available).
QMap<QString, QString> ProbeAt(int dpi)
{
    QProcess server;
    // Xvfb's errors pass through to the test's stderr. With -displayfd 1 it writes the display
    // number it picked to stdout once ready, so the first readable line is that number.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start("Xvfb", { "-displayfd", "1", "-dpi", QString::number(dpi), "-screen", "0",
        "1920x1040x24", "-nolisten", "tcp" });
    QMap<QString, QString> values;
    // If the server fails to start or report in time, an empty map is returned and the caller's
    // assertion fails.
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(30000))
        return values;
    const QString display = ":" + QString::fromLatin1(server.readLine()).trimmed();
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Scaling variables inherited from the test's own environment are removed, so only the
    // server's dots per inch decides the probe's scale.
    for (const char *name : { "QT_FONT_DPI", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING" })
        env.remove(name);
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(PENNARO_THEME_PROBE), QStringList());
    if (probe.waitForFinished(60000)) {
        for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
            // Lines that have no '=' or that start with one are skipped. Every other line is split
            // at its first '='.
            const int equals = line.indexOf('=');
            if (equals > 0)
                values[line.left(equals)] = line.mid(equals + 1);
        }
    }
    // The server is stopped after each probe, so every case gets a fresh one.
    server.terminate();
    server.waitForFinished(10000);
    return values;
}

} // namespace

TEST(Theme, ScaleAndFontsFollowTheDotsPerInchOfARealScreen)
{
    struct Case
    {
        int dpi;
        QString scale, defaultFont, header1, fontSize12, windowSize;
    };
    // fontSize(12) is 16 pixels at scale 1 and grows with the scale: 20, 24, 32. At 120 dpi the
    // width 1140 x 1.25 = 1425 fits, but the height is capped at 936.
    const Case cases[] = {
        { 96, "1", "14", "22", "16", "1140x810" },
        { 120, "1.25", "18", "28", "20", "1425x936" },
        { 144, "1.5", "22", "35", "24", "1536x936" },
        { 192, "2", "29", "46", "32", "1536x936" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        const QMap<QString, QString> values = ProbeAt(c.dpi);
        ASSERT_FALSE(values.isEmpty());
        EXPECT_EQ(values["scale"], c.scale);
        EXPECT_EQ(values["defaultFont"], c.defaultFont);
        EXPECT_EQ(values["fontHeader1"], c.header1);
        EXPECT_EQ(values["fontSize12"], c.fontSize12);
        EXPECT_EQ(values["mainWindowSize"], c.windowSize);
        // The remaining fonts are checked at 96 dpi only.
        if (c.dpi == 96) {
            const QMap<QString, QString> fonts { { "fontHeader3", "18" }, { "fontHeader6", "15" },
                { "fontSwitchTitle", "15" }, { "fontNormalTitle", "15" }, { "fontFieldKey", "13" },
                { "fontFieldValue", "14" } };
            for (auto it = fonts.begin(); it != fonts.end(); ++it)
                EXPECT_EQ(values[it.key()], it.value()) << it.key().toStdString();
        }
    }
}
