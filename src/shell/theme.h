#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

// The theme's properties in declaration order, as one table.
// PALETTE(Type, name, bright value) rows are the palette: pure getters in
// Theme, the values in ThemeBright, forwarded by ThemeProxy. BASE(Type, name,
// value) rows are the base's own and never overridden. The value columns
// are expressions read inside the classes' getters (theme.cpp).
#define STONE_THEME_PROPERTIES(PALETTE, BASE)                                      \
    PALETTE(QColor, colorMainChapterSelectBg, QColor("#fff"))                      \
    PALETTE(QColor, colorMainSectionSelectBg, QColor("#fef9f8"))                   \
    PALETTE(QColor, colorMainChapterHoverBg, QColor("#fef9f8"))                    \
    PALETTE(QColor, colorMainSectionHoverBg, QColor("#fef9f8"))                    \
    PALETTE(QColor, colorEditorCaret, QColor("#282b2e"))                           \
    PALETTE(QColor, colorEditorLineRect, QColor("#eee"))                           \
    PALETTE(QColor, colorEditboxBg, QColor("#f5f5f5"))                             \
    PALETTE(QColor, colorEditboxText, QColor("#747f8d"))                           \
    PALETTE(QColor, colorMainSeparate, QColor("#eeeeee"))                          \
    PALETTE(QColor, colorMainDeep, QColor("#fff"))                                 \
    PALETTE(QColor, colorMainLight, QColor("#fff"))                                \
    PALETTE(QColor, colorMainEditor, QColor("#ffffff"))                            \
    PALETTE(QColor, colorSectionDesc, QColor("#9f9f9f"))                           \
    PALETTE(QColor, colorSettingHoveredText, QColor("#2e3338"))                    \
    PALETTE(QColor, colorSettingSelectedText, QColor("#060607"))                   \
    PALETTE(QColor, colorSettingHoveredBg, QColor("#e8eaec"))                      \
    PALETTE(QColor, colorSettingSelectedBg, QColor("#d4d7dc"))                     \
    PALETTE(QColor, colorCheckboxBorder, QColor("#b9bbbe"))                        \
    PALETTE(QColor, colorCheckboxNormal, QColor("#f9f9fa"))                        \
    PALETTE(QColor, colorSettingLeft, QColor("#f2f3f5"))                           \
    PALETTE(QColor, colorSettingRight, QColor("#ffffff"))                          \
    PALETTE(QColor, colorSeparateLine, QColor("#ebebec"))                          \
    PALETTE(QColor, colorBlockBorder, QColor("#e3e5e8"))                           \
    PALETTE(QFont, fontSwitchTitle, derivedFont(1.1, 0, QFont::Normal))            \
    PALETTE(QColor, colorSwitchTitle, QColor("#060607"))                           \
    PALETTE(QFont, fontNormalTitle, derivedFont(1, 1, QFont::Bold))                \
    PALETTE(QColor, colorNormalTitle, QColor("#060607"))                           \
    PALETTE(QFont, fontFieldKey, derivedFont(1, -1, QFont::Bold))                  \
    PALETTE(QColor, colorFieldKey, QColor("#6a7480"))                              \
    PALETTE(QFont, fontFieldValue, defaultFont())                                  \
    PALETTE(QColor, colorFieldValue, QColor("#2e2f32"))                            \
    PALETTE(QFont, fontHeader1, derivedFont(1.6, 0, QFont::Bold))                  \
    PALETTE(QColor, colorHeader1, QColor("#4f545c"))                               \
    PALETTE(QFont, fontHeader3, derivedFont(1.3, 0, QFont::Bold))                  \
    PALETTE(QColor, colorHeader3, QColor("#4f545c"))                               \
    PALETTE(QFont, fontHeader6, derivedFont(1.1, 0, QFont::Bold))                  \
    PALETTE(QColor, colorHeader6, QColor("#060607"))                               \
    BASE(QColor, colorRand, randomColor())                                         \
    BASE(QColor, colorSafe, QColor("#43b581"))                                     \
    BASE(QColor, colorWarning, QColor("#faa61a"))                                  \
    BASE(QColor, colorDanger, QColor("#f04747"))                                   \
    BASE(QColor, colorNormalButton, QColor("#7289da"))                             \
    BASE(QSize, mainWindowSize, mainWindowSizeIn(availableScreenArea()))

#define STONE_THEME_IGNORE(Type, name, value)
#define STONE_THEME_Q_PROPERTY(Type, name, value) \
    Q_PROPERTY(Type name READ name NOTIFY name##Changed)
#define STONE_THEME_SIGNAL(Type, name, value) void name##Changed();
#define STONE_THEME_PURE_GETTER(Type, name, value) virtual Type name() const = 0;
#define STONE_THEME_BASE_GETTER(Type, name, value) Type name() const;
#define STONE_THEME_OVERRIDE(Type, name, value) Type name() const override;

namespace stone {

// The device scale, the scaled sizes and fonts, the main window size and the
// palette of the screens. QML reaches them through the context property
// "Theme", a ThemeProxy over the bright palette. Main thread only.
class Theme : public QObject
{
    Q_OBJECT
    STONE_THEME_PROPERTIES(STONE_THEME_Q_PROPERTY, STONE_THEME_Q_PROPERTY)
public:
    explicit Theme(QObject *parent = nullptr);
    ~Theme() override;

    // Logs "theme changed" and announces a change of every property but
    // mainWindowSize. Nothing calls it today: the palette is fixed.
    virtual void announceChange();

    STONE_THEME_PROPERTIES(STONE_THEME_PURE_GETTER, STONE_THEME_BASE_GETTER)

    // 14.666667 px (11 pt) times the scale, unrounded.
    qreal defaultFontPixelSize() const;
    // Normal weight, the integer part of defaultFontPixelSize(), family
    // defaultFontFamily().
    QFont defaultFont() const;

    Q_INVOKABLE QString defaultFontFamily() const;
    // A point size in scaled pixels.
    Q_INVOKABLE float fontSize(float points) const;
    Q_INVOKABLE float fontPixelSize(float pixels) const;
    // The binding of nearly every size on screen: one multiplication.
    Q_INVOKABLE float pixelRelative(float width) const;
    // The process's device scale, computed once from the primary screen's
    // logical dots per inch (scaleForDpi) and kept.
    Q_INVOKABLE float scale() const;
    Q_INVOKABLE float touchMoveSensable() const;
    // Phone-shaped answers some shared screens still ask for.
    Q_INVOKABLE float deviceWidth() const;
    Q_INVOKABLE float deviceHeight() const;
    Q_INVOKABLE float toolBarHeight() const;
    Q_INVOKABLE float statusBarHeight() const;
    Q_INVOKABLE float navigationBarHeight() const;
    // No status or navigation bar on a desktop: these do nothing.
    Q_INVOKABLE void setStatusBarColor(const QString &color);
    Q_INVOKABLE void setStatusBarLight();
    Q_INVOKABLE void setStatusBarBlack();
    Q_INVOKABLE void setNavigationBarColor(const QString &color);

    // The nearest quarter step of dpi / 96, halves rounding up; below 1 it
    // logs "scale is too small:" with the dots per inch and gives 1.
    static float scaleForDpi(qreal dpi);
    // 1140 x 810 times the scale, at most 80 % of the available width and
    // 90 % of its height.
    static QSize mainWindowSizeIn(const QSize &available, float scale);

signals:
    STONE_THEME_PROPERTIES(STONE_THEME_SIGNAL, STONE_THEME_SIGNAL)

protected:
    // The default font, scaled by `factor`, grown by `extra` pixels, with
    // `weight`; the pixel size is truncated.
    QFont derivedFont(qreal factor, int extra, int weight) const;

private:
    static QColor randomColor();
    static QSize availableScreenArea();
    QSize mainWindowSizeIn(const QSize &available) const;
};

// The one palette of this program.
class ThemeBright : public Theme
{
    Q_OBJECT
public:
    explicit ThemeBright(QObject *parent = nullptr);

    STONE_THEME_PROPERTIES(STONE_THEME_OVERRIDE, STONE_THEME_IGNORE)
};

// Forwards every palette getter to its target; the sizes and the base
// colours are its own. A destroyed target reads as default values.
class ThemeProxy : public Theme
{
    Q_OBJECT
public:
    ThemeProxy(QObject *parent, Theme *target);

    Theme *target() const { return target_; }

    STONE_THEME_PROPERTIES(STONE_THEME_OVERRIDE, STONE_THEME_IGNORE)

private:
    QPointer<Theme> target_;
};

} // namespace stone
