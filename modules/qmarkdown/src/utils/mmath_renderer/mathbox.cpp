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
        b.height = any ? std::max(b.height, c.height - c.shift) : c.height - c.shift;
        b.depth = any ? std::max(b.depth, c.depth + c.shift) : c.depth + c.shift;
        any = true;
    }
    b.children = std::move(children);
    return b;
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
        if (i == baselineIndex)
            b.height = top + c.height;
        b.width = std::max(b.width, c.width + c.shift);
        top += c.total();
    }
    b.depth = top - b.height;
    b.children = std::move(children);
    return b;
}

} // namespace silk::mmath
