#pragma once

#include <QRectF>
#include <QRgb>
#include <QString>

#include <memory>

#include "mathbox.h"
#include "mathnode.h"

class QPainter;

namespace silk::mmath {

class MathFont;

// A typeset formula: its size in whole pixels and a way to draw it.
// Made by MathTypesetter::Parse and bound to the thread that made it (its
// fonts are); draw it there and destroy it there.
class MathRender
{
public:
    MathRender(std::shared_ptr<MathFont> font, Box box, QRgb color);
    ~MathRender();
    MathRender(const MathRender &) = delete;
    MathRender &operator=(const MathRender &) = delete;

    // The smallest whole-pixel size that holds every box and all ink.
    int width() const;
    int height() const;
    // Distance from the top of that area to the formula's baseline.
    qreal baseline() const { return -bounds_.top(); }
    // Draws the formula with the top-left corner of its area at (x, y).
    void draw(QPainter &painter, int x, int y);

    // For tests and measurements: the laid-out boxes and their area relative
    // to the baseline's left end.
    const Box &box() const { return box_; }
    QRectF bounds() const { return bounds_; }

private:
    std::shared_ptr<MathFont> font_;
    Box box_;
    QRgb color_;
    QRectF bounds_;
};

// The outcome of typesetting: a render object, or why there is none.
struct TypesetResult
{
    std::unique_ptr<MathRender> render;
    QString error;

    bool ok() const { return render != nullptr; }
};

// Our TeX-subset typesetter. Init() once with the font directory, then
// Parse() formulas on any thread; each result is bound to its thread.
class MathTypesetter
{
public:
    // Loads the math font from the directory (or the installed default).
    // Safe to call from any thread; a later call replaces the font for
    // later parses. Returns false, after logging, when no font loads.
    static bool Init(const QString &fontDir);
    static bool IsReady();
    // The file the font was loaded from; empty before Init().
    static QString FontPath();
    static void ResetForTesting();
    // Typesets the source (TeX, UTF-16) with an em of `textSize` pixels,
    // drawing in `color`. Fails on a structural error in the source or when
    // Init() has not loaded a font.
    static TypesetResult Parse(const QString &source, float textSize, QRgb color = 0xFF000000,
        MathStyle style = MathStyle::Display);
};

} // namespace silk::mmath
