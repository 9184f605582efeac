/*
 * Builds formula boxes and walks them. Each Make function measures the new list from its children
 * at construction, so a child's sizes and shift must be final before it is added. ForEachLeaf
 * later re-derives the same positions from width, shift and total() to place glyphs and rules, and
 * InkBounds gathers their rectangles.
 */
#include "mathbox.h"

#include <algorithm>

namespace silk::mmath {

Box Box::MakeKern(qreal amount)
{
    Box b;
    b.kind = Kern;
    b.width = amount;
    return b;
}

Box Box::MakeRule(qreal width, qreal height, qreal depth)
{
    Box b;
    b.kind = Rule;
    b.width = width;
    b.height = height;
    b.depth = depth;
    return b;
}

Box Box::MakeHList(std::vector<Box> children)
{
    Box b;
    b.kind = HList;
    bool any = false;
    for (const Box &c : children) {
        b.width += c.width;
        if (c.kind == Kern)
            continue;
        // A shifted child counts by its moved extent: height 5, depth 1 and shift 2 give height 3
        // and depth 3. Kerns add width only, so a list of kerns alone has height and depth 0.
        b.height = any ? std::max(b.height, c.height - c.shift) : c.height - c.shift;
        b.depth = any ? std::max(b.depth, c.depth + c.shift) : c.depth + c.shift;
        any = true;
    }
    b.children = std::move(children);
    return b;
}

Box Box::MakeShifted(Box box, qreal down)
{
    box.shift = down;
    std::vector<Box> one;
    one.push_back(std::move(box));
    return MakeHList(std::move(one));
}

Box Box::MakeCentered(Box box, qreal width)
{
    // A box wider than width gives negative kerns, so it overhangs equally on both sides.
    const qreal extra = width - box.width;
    std::vector<Box> row;
    row.push_back(MakeKern(extra / 2));
    row.push_back(std::move(box));
    row.push_back(MakeKern(extra / 2));
    return MakeHList(std::move(row));
}

Box Box::MakeVList(std::vector<Box> children, size_t baselineIndex)
{
    Box b;
    b.kind = VList;
    qreal top = 0; // distance from the list's top to the current child's top
    for (size_t i = 0; i < children.size(); ++i) {
        const Box &c = children[i];
        if (c.kind == Kern) {
            top += c.width;
            continue;
        }
        // Example: A (4 high, 1 deep), a kern of 2, then B (3, 2) with baseline index 2. B's top
        // is at 7, so the list is 10 high and 2 deep. An index that hits no non-kern child leaves
        // height 0, which puts the baseline at the top.
        if (i == baselineIndex)
            b.height = top + c.height;
        b.width = std::max(b.width, c.width + c.shift);
        top += c.total();
    }
    b.depth = top - b.height;
    b.children = std::move(children);
    return b;
}

void ForEachLeaf(const Box &box, QPointF origin,
    const std::function<void(const Box &leaf, QPointF origin)> &visit)
{
    switch (box.kind) {
    case Box::Glyph:
    case Box::Rule:
        visit(box, origin);
        return;
    case Box::Kern:
        return;
    case Box::HList: {
        qreal x = origin.x();
        for (const Box &c : box.children) {
            ForEachLeaf(c, QPointF(x, origin.y() + c.shift), visit);
            x += c.width;
        }
        return;
    }
    case Box::VList: {
        qreal top = origin.y() - box.height;
        for (const Box &c : box.children) {
            if (c.kind == Box::Kern) {
                top += c.width;
                continue;
            }
            ForEachLeaf(c, QPointF(origin.x() + c.shift, top + c.height), visit);
            top += c.total();
        }
        return;
    }
    }
}

QRectF InkBounds(const Box &box)
{
    QRectF bounds;
    ForEachLeaf(box, QPointF(0, 0), [&](const Box &leaf, QPointF at) {
        const QRectF r = leaf.kind == Box::Rule
            ? QRectF(at.x(), at.y() - leaf.height, leaf.width, leaf.total())
            : leaf.ink.translated(at);
        // Leaves of zero size are skipped, so they do not stretch the bounds out to their origin.
        if (!r.isEmpty())
            bounds = bounds.isNull() ? r : bounds.united(r);
    });
    return bounds;
}

} // namespace silk::mmath
