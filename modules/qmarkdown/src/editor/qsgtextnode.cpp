#include "qsgtextnode.h"

#include "quicktextedit.h"
#include "theme/mtheme.h"

#include <QTextLayout>

namespace silk {

namespace {

constexpr double kLineWidth = 30;
constexpr double kLeftOfText = 80;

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
    qreal y = 0;
    layout_->beginLayout();
    for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout_->endLayout();
    addTextLayout(QPointF(-MTheme::pixelRelative(kLeftOfText), rect.y()), layout_.get(), color);
}

QSGTextNode::~QSGTextNode() = default;

} // namespace silk
