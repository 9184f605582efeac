/*
 * Defines the theme property table's getters. The base class defines the BASE rows, ThemeBright
 * supplies the palette values, and ThemeProxy forwards each palette getter to a guarded target.
 * Every size and font is multiplied by one process-wide scale, computed on first use from the
 * primary screen's logical DPI and then kept, so later screen changes do not alter it. The main
 * window size is derived from the available screen area and capped to a share of it.
 */
#include "theme.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <optional>

namespace stone {

namespace {

constexpr qreal kDefaultFontPixels = 14.666667; // 11 pt at 96 dots per inch
// Pixels per point at 96 dots per inch, 96 / 72.
constexpr float kPointsToPixels = 1.3333334f;

// The process's scale once computed.
std::optional<float> g_scale;

} // namespace

Theme::Theme(QObject *parent)
    : QObject(parent)
{
}

Theme::~Theme() = default;

void Theme::announceChange()
{
    qDebug() << "theme changed";
    // The main window keeps its size when the palette changes.
#define STONE_THEME_EMIT(Type, name, value)                                \
    if (&Theme::name##Changed != &Theme::mainWindowSizeChanged)            \
        emit name##Changed();
    // Expands to one guarded emit per table row, palette and base alike. The member pointer
    // comparison skips only the mainWindowSize row.
    STONE_THEME_PROPERTIES(STONE_THEME_EMIT, STONE_THEME_EMIT)
#undef STONE_THEME_EMIT
}

#define STONE_THEME_BASE_DEFINITION(Type, name, value) \
    Type Theme::name() const { return value; }
// Only BASE rows get a definition here; palette rows stay pure virtual in Theme.
STONE_THEME_PROPERTIES(STONE_THEME_IGNORE, STONE_THEME_BASE_DEFINITION)
#undef STONE_THEME_BASE_DEFINITION

qreal Theme::defaultFontPixelSize() const
{
    // Example: at scale 1.25 this is about 18.33 px.
    return kDefaultFontPixels * scale();
}

QFont Theme::defaultFont() const
{
    QFont font(defaultFontFamily());
    font.setWeight(QFont::Normal);
    // Truncated: 14.666667 becomes 14 at scale 1, and 22 at scale 1.5.
    font.setPixelSize(int(defaultFontPixelSize()));
    return font;
}

QFont Theme::derivedFont(qreal factor, int extra, int weight) const
{
    QFont font = defaultFont();
    font.setWeight(weight);
    // Example at scale 1, default pixel size 14: factor 1.6 gives int(22.4) = 22 for fontHeader1,
    // and factor 1 with extra -1 gives 13 for fontFieldKey.
    font.setPixelSize(int(font.pixelSize() * factor) + extra);
    return font;
}

QString Theme::defaultFontFamily() const
{
    return QStringLiteral("Helvetica, Microsoft Yahei");
}

float Theme::fontSize(float points) const
{
    // Example: 12 pt at scale 1.5 is 12 * 1.3333334 * 1.5, about 24 px.
    return points * kPointsToPixels * scale();
}

float Theme::fontPixelSize(float pixels) const
{
    return pixels * scale();
}

float Theme::pixelRelative(float width) const
{
    return width * scale();
}

float Theme::scale() const
{
    // Computed once for the process and shared by every Theme instance, proxies included. Without
    // a primary screen, 96 dots per inch gives scale 1.
    if (!g_scale) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        g_scale = scaleForDpi(screen ? screen->logicalDotsPerInch() : 96);
    }
    return *g_scale;
}

float Theme::touchMoveSensable() const
{
    return scale();
}

float Theme::deviceWidth() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    qDebug() << "screen size:" << (screen ? screen->size() : QSize());
    // The logged screen size does not affect the fixed answer.
    return 720;
}

float Theme::deviceHeight() const
{
    return 1560;
}

float Theme::toolBarHeight() const
{
    return 0;
}

float Theme::statusBarHeight() const
{
    return 0;
}

float Theme::navigationBarHeight() const
{
    return 0;
}

void Theme::setStatusBarColor(const QString &) {}
void Theme::setStatusBarLight() {}
void Theme::setStatusBarBlack() {}
void Theme::setNavigationBarColor(const QString &) {}

float Theme::scaleForDpi(qreal dpi)
{
    // Example: 144 dpi gives 6 + 0.5, truncated to 6, so 1.5. 108 dpi gives 4.5 + 0.5 = 5, so
    // 1.25. 72 dpi gives 3, so 0.75, which is below 1 and becomes 1.
    const float scale = int(dpi / 96 * 4 + 0.5) * 0.25f;
    if (scale >= 1)
        return scale;
    qWarning() << "scale is too small:" << dpi;
    return 1;
}

QSize Theme::mainWindowSizeIn(const QSize &available, float scale)
{
    // Example: scale 1.5 on a 1920 x 1080 area gives 1710 x 1215. 1710 / 1920 is above 0.8, so the
    // width becomes 1536. 1215 / 1080 is above 0.9, so the height becomes 972.
    qreal width = 1140 * scale;
    qreal height = 810 * scale;
    if (width / available.width() > 0.8)
        width = available.width() * 0.8;
    if (height / available.height() > 0.9)
        height = available.height() * 0.9;
    return QSize(int(width), int(height));
}

QSize Theme::mainWindowSizeIn(const QSize &available) const
{
    return mainWindowSizeIn(available, scale());
}

QColor Theme::randomColor()
{
    // Each channel is 0 to 254, and colorRand gives a new colour on every read.
    const int red = std::rand() % 255;
    const int green = std::rand() % 255;
    const int blue = std::rand() % 255;
    return QColor(red, green, blue, 255);
}

QSize Theme::availableScreenArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // An empty QSize when there is no primary screen.
    return screen ? screen->availableGeometry().size() : QSize();
}

ThemeBright::ThemeBright(QObject *parent)
    : Theme(parent)
{
}

#define STONE_THEME_BRIGHT_DEFINITION(Type, name, value) \
    Type ThemeBright::name() const { return value; }
// ThemeBright defines a getter for each palette row and keeps Theme's base rows.
STONE_THEME_PROPERTIES(STONE_THEME_BRIGHT_DEFINITION, STONE_THEME_IGNORE)
#undef STONE_THEME_BRIGHT_DEFINITION

ThemeProxy::ThemeProxy(QObject *parent, Theme *target)
    : Theme(parent)
    , target_(target)
{
}

#define STONE_THEME_PROXY_DEFINITION(Type, name, value) \
    Type ThemeProxy::name() const { return target_ ? target_->name() : Type(); }
STONE_THEME_PROPERTIES(STONE_THEME_PROXY_DEFINITION, STONE_THEME_IGNORE)
#undef STONE_THEME_PROXY_DEFINITION

} // namespace stone
