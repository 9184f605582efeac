#pragma once

#include "quicktextnode.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <memory>

class QTextLayout;

namespace silk {

// A small text label in the paint pass (line numbers, debugging labels):
// the text laid out right-aligned in lines 26 scaled units wide (a code
// block's gutter less a gap), its top-left corner at the rectangle's.
// Built and destroyed where the scene graph builds the item's nodes.
class QSGTextNode : public QuickTextNode
{
public:
    QSGTextNode(QQuickItem *owner, const QRectF &rect, const QString &text, const QColor &color);
    ~QSGTextNode() override;

    QRectF rect() const { return rect_; }
    QString text() const { return text_; }
    QColor color() const { return color_; }

private:
    QRectF rect_;
    QString text_;
    QColor color_;
    std::unique_ptr<QTextLayout> layout_;
};

} // namespace silk
