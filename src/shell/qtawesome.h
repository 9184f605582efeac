#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QObject>
#include <QString>

// The icon font: loads the Font Awesome fonts of the resource tree into the
// application's font database and paints their glyphs, by code point, as
// icons. Main thread (fonts and painting need the GUI application).
class QtAwesome : public QObject
{
    Q_OBJECT
public:
    explicit QtAwesome(QObject *parent = nullptr);

    // Loads ":/fonts/fontawesome-4.7.0.ttf" and
    // ":/fonts/fontawesome-pro-light-300.ttf", and makes the families
    // "Font Awesome 5 Pro" and "Font Awesome 5 Pro Light" resolve to the
    // latter. False when either fails (each failure is logged); the icons of
    // a font that did load still work.
    bool initFontAwesome();

    // The Font Awesome family at a pixel size; the default font before a
    // successful load.
    QFont font(int pixel_size) const;

    // An icon that paints the glyph `character` in `color`, scaled to the
    // requested size; an empty icon before the font has loaded.
    QIcon icon(int character, const QColor &color = Qt::black) const;

private:
    QString family_;
};
