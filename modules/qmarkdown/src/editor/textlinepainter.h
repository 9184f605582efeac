#pragma once

#include "quicktexteditpainter.h"

#include <vector>

namespace silk {

// A debugging aid: labels blocks with "index(position)" in red, left of the
// text at each block's top. Whoever fills it (addLine) attaches it.
class TextLinePainter : public QuickTextEditPainter
{
public:
    struct Line
    {
        int index;
        int y;
        int position;
    };

    void addLine(int index, int y, int position);
    const std::vector<Line> &lines() const { return lines_; }

    void clear() override;
    void prepare(QQuickItem *item) override;
    void paintBelowText(QSGContext *context, QSGNode *root) override;
    void paintAboveText(QSGContext *context, QSGNode *root) override;
    void paintOnTop(QSGContext *context, QSGNode *root) override;

private:
    std::vector<Line> lines_;
};

} // namespace silk
