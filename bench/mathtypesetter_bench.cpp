// The formula typesetter on a page's worth of typical formulas, side by side
// with a reference on the same input: drawing the same sources as plain
// text with QPainter, the least any formula picture costs.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <benchmark/benchmark.h>

#include "benchgui.h"
#include "mathtypesetter.h"

namespace {

using silk::mmath::MathTypesetter;

// The sources every benchmark here runs through; the function-local static builds the list once,
// on the first call, so each iteration reuses the same strings.
const QStringList &formulas()
{
    static const QStringList list = {
        "x^2 + y^2 = z^2",
        "\\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}",
        "\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}",
        "\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}",
        "\\left( \\sum_{k=0}^{n} \\binom{n}{k} x^k \\right)",
        "\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}",
        "f(x) = \\begin{cases} 1 & x \\ge 0 \\\\ -1 & x < 0 \\end{cases}",
        "\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1",
    };
    return list;
}

bool ensureGuiApplication(benchmark::State &state)
{
    // The GUI application comes first, then the typesetter, which is initialized only when not
    // already ready; a failure marks the benchmark skipped with an error instead of timing
    // nothing.
    if (!pennaro::bench::EnsureGuiApplication(state))
        return false;
    if (!MathTypesetter::IsReady() && !MathTypesetter::Init(QString())) {
        state.SkipWithError("no math font");
        return false;
    }
    return true;
}

void BM_TypesetLayout(benchmark::State &state)
{
    if (!ensureGuiApplication(state))
        return;
    for (auto _ : state) {
        for (const QString &f : formulas()) {
            // Reading the render's width keeps the parse and layout from being optimized away;
            // nothing is drawn, so this measures layout alone.
            auto result = MathTypesetter::Parse(f, 24);
            benchmark::DoNotOptimize(result.render->width());
        }
    }
    // One item per formula, e.g. 1000 iterations over the eight sources count 8000 items.
    state.SetItemsProcessed(state.iterations() * formulas().size());
}
BENCHMARK(BM_TypesetLayout);

void BM_TypesetAndDraw(benchmark::State &state)
{
    if (!ensureGuiApplication(state))
        return;
    for (auto _ : state) {
        for (const QString &f : formulas()) {
            auto result = MathTypesetter::Parse(f, 24);
            // The canvas takes the render's size and is cleared to transparent, since a new
            // QImage's pixels are uninitialized; the painter ends when it leaves scope.
            QImage image(result.render->width(), result.render->height(),
                QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            result.render->draw(painter, 0, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * formulas().size());
}
BENCHMARK(BM_TypesetAndDraw);

void BM_ReferencePlainTextDraw(benchmark::State &state)
{
    if (!ensureGuiApplication(state))
        return;
    // The font is set up once outside the timed loop; each source is drawn on a fixed 600 by 40
    // canvas at baseline 30, with no layout of its own.
    QFont font;
    font.setPixelSize(24);
    for (auto _ : state) {
        for (const QString &f : formulas()) {
            QImage image(600, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setFont(font);
            painter.drawText(0, 30, f);
        }
    }
    state.SetItemsProcessed(state.iterations() * formulas().size());
}
BENCHMARK(BM_ReferencePlainTextDraw);

} // namespace
