/*
 * Keeps the module's display scale and line-height factor in process-wide atomics and builds every
 * size and format from them. The scale is set only once: initScale or the first scale() call
 * buckets the primary screen's DPI, and FixScale stores the result only if nothing is stored yet.
 * MThemePrivate::setScale overwrites it regardless. Formats read both values when they are built,
 * so later changes reach only formats made afterwards.
 */
#include "mtheme.h"
#include "mtheme_p.h"

#include <QBrush>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QTextCharFormat>

#include <atomic>
#include <cmath>

namespace {

// 0 until fixed. Pages render on a worker thread while the main thread draws,
// so both are atomics.
std::atomic<double> g_scale { 0 };
// Extra line distance in design units, multiplied by the scale in markdownBlockFormat;
// setLineHeightFactor replaces it.
std::atomic<double> g_lineHeightFactor { 10 };

// The named fonts come first; the others are what a Linux desktop has in
// their place (monospace, sans and CJK), so text never falls back to an
// arbitrary face.
const QStringList &CodeFamilies()
{
    static const QStringList families
        = { "Consolas", "DejaVu Sans Mono", "Microsoft YaHei", "Noto Sans Mono CJK SC" };
    return families;
}

const QStringList &TextFamilies()
{
    static const QStringList families
        = { "Helvetica", "Liberation Sans", "Microsoft Yahei", "Noto Sans CJK SC" };
    return families;
}

double ScreenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no primary screen the DPI counts as 96, which buckets to scale 1.
    return screen ? screen->logicalDotsPerInch() : 96;
}

double FixScale(double scale)
{
    double expected = 0;
    // Only the first caller to find 0 stores its value. A later or racing caller gets the stored
    // value back in expected, so every thread ends up with the same scale.
    if (g_scale.compare_exchange_strong(expected, scale)) {
        qDebug() << "pixel scale:" << scale;
        return scale;
    }
    return expected;
}

QBrush Solid(const char *color)
{
    return QBrush(QColor(color));
}

} // namespace

void MThemePrivate::setScale(double scale)
{
    // A plain store without the compare, so it replaces a scale that is already fixed, and
    // FixScale then keeps it.
    g_scale = scale;
}

MTheme::MTheme(QObject *parent)
    : QObject(parent)
{
}

double MTheme::scaleForDpi(double logicalDpi)
{
    // Rounded so that a DPI that is exactly a bucket edge (105.6 is 1.1 x 96)
    // is not put below it by binary fractions.
    const double ratio = std::round(logicalDpi / 96 * 1e6) / 1e6;
    // Example: 120 DPI is ratio 1.25 and gives 1.25; 144 DPI is 1.5 and gives 1.5; 172.8 DPI is
    // 1.8 and gives 2.
    if (ratio < 1.1)
        return 1;
    if (ratio < 1.4)
        return 1.25;
    if (ratio < 1.6)
        return 1.5;
    if (ratio < 1.8)
        return 1.75;
    return 2;
}

void MTheme::initScale()
{
    if (g_scale.load() <= 0)
        FixScale(scaleForDpi(ScreenDpi()));
}

double MTheme::scale()
{
    const double scale = g_scale.load();
    return scale > 0 ? scale : FixScale(scaleForDpi(ScreenDpi()));
}

double MTheme::fixedScale()
{
    const double scale = g_scale.load();
    return scale > 0 ? scale : 1;
}

double MTheme::pixelRelative(double width)
{
    return width * scale();
}

double MTheme::fontPixelSize(double f)
{
    return f * scale();
}

double MTheme::fontSize(double f)
{
    // Turns points into pixels at 96 DPI (4/3 px per point) before scaling: fontSize(12) at scale
    // 1.25 is 20.
    return f * 4 / 3 * scale();
}

QString MTheme::defaultCodeFamily()
{
    return CodeFamilies().join(", ");
}

QString MTheme::defaultFontFamily()
{
    return TextFamilies().join(", ");
}

double MTheme::defaultFontPixelSize()
{
    return 16 * scale();
}

double MTheme::headerMarginUnit()
{
    return 5 * scale();
}

QTextCharFormat MTheme::markdownCharFormat()
{
    return QTextCharFormat();
}

QTextBlockFormat MTheme::markdownBlockFormat()
{
    QTextBlockFormat format;
    // At factor 10 and scale 1.5 the lines are 15 px further apart; the value is baked into the
    // format, so existing blocks keep the factor they were built with.
    format.setLineHeight(lineHeightFactor() * scale(), QTextBlockFormat::LineDistanceHeight);
    return format;
}

QTextCharFormat MTheme::codeCharFormat()
{
    QTextCharFormat format;
    format.setProperty(QTextFormat::FontFamily, CodeFamilies().first());
    format.setProperty(QTextFormat::FontFamilies, CodeFamilies());
    format.setProperty(QTextFormat::FontPixelSize, 14 * scale());
    return format;
}

QTextCharFormat MTheme::inlineCodeCharFormat()
{
    QTextCharFormat format;
    format.setForeground(Solid("#1e6bb9"));
    format.setBackground(Solid("#fafafa"));
    return format;
}

QTextCharFormat MTheme::linkCharFormat()
{
    QTextCharFormat format;
    format.setForeground(Solid("#1e6bb8"));
    return format;
}

QTextCharFormat MTheme::headerCharFormat(int level)
{
    QTextCharFormat format;
    format.setProperty(QTextFormat::FontWeight, 75);
    // Level 1 gets 1.6 x 16 = 25.6 px at scale 1, and level 6 gets 1.1 x 16 = 17.6 px.
    format.setProperty(QTextFormat::FontPixelSize, ((7 - level) * 0.1 + 1) * 16 * scale());
    return format;
}

QTextTableFormat MTheme::markdownTableFormat()
{
    QTextTableFormat format;
    format.setCellPadding(10 * scale());
    format.setCellSpacing(0);
    format.setBottomMargin(0);
    format.setBorderBrush(Solid("#dfe2e5"));
    format.setBorder(scale());
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    return format;
}

QColor MTheme::codeBackgroundColor()
{
    return QColor("#fafafa");
}

QColor MTheme::quoteBackgroundColor()
{
    return QColor("#fafafb");
}

QColor MTheme::escapeBackgroundColor()
{
    return QColor("#fafbfc");
}

void MTheme::setLineHeightFactor(int factor)
{
    g_lineHeightFactor = factor;
}

double MTheme::lineHeightFactor()
{
    return g_lineHeightFactor.load();
}
