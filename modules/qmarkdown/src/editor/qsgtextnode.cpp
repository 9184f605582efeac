#include "qsgtextnode.h"

#include "quicktextedit.h"
#include "theme/mtheme.h"

#include <QTextLayout>

namespace silk {

namespace {

// The width of a code block's gutter; a label ends a little short of it.
constexpr double kLineWidth = 26;

} // namespace

QSGTextNode::QSGTextNode(QQuickItem *owner, const QRectF &rect, const QString &text, const QColor &color)
    : QuickTextNode(owner)
    , rect_(rect)
    , text_(text)
    , color_(color)
    , layout_(std::make_unique<QTextLayout>(text))
{
    // In the editor's own font, so that a number matches its line's text.
    if (auto *edit = qobject_cast<QuickTextEdit *>(owner))
        layout_->setFont(edit->font());
    const qreal width = MTheme::pixelRelative(kLineWidth);
    // Right-aligned, so that the numbers' last digits line up.
    layout_->setTextOption(QTextOption(Qt::AlignRight));
    qreal y = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_->endLayout();
    // At the rectangle's corner: a label left of the item would be clipped
    // by the page's column.
    addTextLayout(rect.topLeft(), layout_.get(), color);
}

QSGTextNode::~QSGTextNode() = default;

} // namespace silk
