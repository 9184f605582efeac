#pragma once

// The display scale of the markdown module and the formats in which markdown
// is shown. Sizes are design units times the scale. Some colours double as
// marks that the save path reads back from the exported HTML (inline code
// "#1e6bb9", code frames "#fafafa", quote frames "#fafafb", escapes
// "#fafbfc"; links "#1e6bb8"), so they must stay pairwise different.
//
// Every method works as a static function; the object exists so that QML can
// reach them through the context property "MTheme".

#include <QColor>
#include <QObject>
#include <QString>
#include <QTextFormat>

class MTheme : public QObject
{
    Q_OBJECT
public:
    explicit MTheme(QObject *parent = nullptr);

    // Fixes the scale from the primary screen's logical DPI. Called once on
    // the main thread at start-up, before any page renders on a worker.
    static void initScale();
    // The bucketed scale for a logical DPI: ratio to 96 below 1.1 gives 1,
    // below 1.4 1.25, below 1.6 1.5, below 1.8 1.75, else 2.
    static double scaleForDpi(double logicalDpi);

    Q_INVOKABLE static double scale();
    // The scale initScale fixed, or 1 before it. Any thread: never reads the
    // screen.
    static double fixedScale();
    Q_INVOKABLE static double pixelRelative(double width);
    Q_INVOKABLE static double fontPixelSize(double f);
    Q_INVOKABLE static double fontSize(double f);
    Q_INVOKABLE static QString defaultCodeFamily();
    Q_INVOKABLE static QString defaultFontFamily();

    static double defaultFontPixelSize();
    static double headerMarginUnit();

    static QTextCharFormat markdownCharFormat();
    static QTextBlockFormat markdownBlockFormat();
    static QTextCharFormat codeCharFormat();
    static QTextCharFormat inlineCodeCharFormat();
    static QTextCharFormat linkCharFormat();
    // level 1 to 6
    static QTextCharFormat headerCharFormat(int level);
    static QTextTableFormat markdownTableFormat();

    static QColor codeBackgroundColor();
    static QColor quoteBackgroundColor();
    static QColor escapeBackgroundColor();

    // Extra distance between the lines of blocks made from now on; the
    // settings object calls it when the user changes the line height.
    static void setLineHeightFactor(int factor);
    static double lineHeightFactor();
};
