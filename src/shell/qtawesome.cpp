/*
 * Loads the two embedded icon fonts into the application font database and turns glyph code points
 * into QIcons. initFontAwesome must run first: it stores the first family of the 4.7 font in
 * family_, which font() and icon() then read, and it maps the two screen family names onto the
 * pro-light font by substitution. Each icon owns a GlyphIconEngine holding its own family, code
 * point and colour. The engine draws the glyph centred at 90% of the target height, whether it is
 * painted directly or asked for a pixmap.
 */
#include "qtawesome.h"

#include <QDebug>
#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>

namespace {

// Family names the QML screens ask for. initFontAwesome substitutes the pro-light font's family
// for each of them.
const QStringList kScreenIconFamilies { QStringLiteral("Font Awesome 5 Pro"),
    QStringLiteral("Font Awesome 5 Pro Light") };

// Loads a font file; the first family it provides, or empty on failure.
QString LoadFont(const QString &path)
{
    // A negative id means the font was not added. Either that or an empty family list counts as a
    // failure, which is logged and gives an empty name.
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || families.isEmpty()) {
        qDebug() << "[QtAwesome] load font failed:" << path;
        return QString();
    }
    return families.first();
}

class GlyphIconEngine : public QIconEngine
{
public:
    GlyphIconEngine(const QString &family, int character, const QColor &color)
        : family_(family)
        , character_(character)
        , color_(color)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        QFont font(family_);
        // The glyph is sized to 90% of the rect's height, leaving a small margin: a 20-pixel rect
        // gets an 18-pixel font.
        font.setPixelSize(qRound(rect.height() * 0.9));
        // save and restore leave the caller's font and pen as they were after the glyph is drawn.
        painter->save();
        painter->setFont(font);
        painter->setPen(color_);
        painter->drawText(rect, Qt::AlignCenter, QString(QChar(character_)));
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A transparent fill makes only the glyph show, because a new QPixmap's contents are
        // undefined.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // QIcon calls clone when it needs its own engine; the clone draws the same glyph in the same
    // colour.
    QIconEngine *clone() const override { return new GlyphIconEngine(family_, character_, color_); }

private:
    QString family_;
    int character_;
    QColor color_;
};

} // namespace

QtAwesome::QtAwesome(QObject *parent)
    : QObject(parent)
{
}

bool QtAwesome::initFontAwesome()
{
    family_ = LoadFont(QStringLiteral(":/fonts/fontawesome-4.7.0.ttf"));
    const QString screens = LoadFont(QStringLiteral(":/fonts/fontawesome-pro-light-300.ttf"));
    // The screens name their icon font by these two families; both are our
    // embedded font, whatever else the system has installed.
    if (!screens.isEmpty()) {
        for (const QString &name : kScreenIconFamilies)
            QFont::insertSubstitution(name, screens);
    }
    // True only when both fonts loaded. family_ may still be set when only the screen font failed,
    // so icon() keeps working for the 4.7 font.
    return !family_.isEmpty() && !screens.isEmpty();
}

QFont QtAwesome::font(int pixel_size) const
{
    QFont font(family_);
    font.setPixelSize(pixel_size);
    return font;
}

QIcon QtAwesome::icon(int character, const QColor &color) const
{
    // An empty family means the 4.7 font never loaded, so an empty icon is returned instead of an
    // engine.
    if (family_.isEmpty())
        return QIcon();
    return QIcon(new GlyphIconEngine(family_, character, color));
}
