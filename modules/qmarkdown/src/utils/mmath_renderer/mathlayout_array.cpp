// Arrays: matrices, cases, aligned equations, arrays with rules and the
// top-level rows of a formula broken with \\.
#include "mathlayout.h"

#include <algorithm>

namespace silk::mmath {

namespace {

using MT = MathTable;

// TeX's strut in an array row (8.5pt high, 3.5pt deep at 10pt) and the
// extra space between display rows (\jot, 3pt), in em.
constexpr qreal kStrutHeight = 0.85;
constexpr qreal kStrutDepth = 0.35;
constexpr qreal kJot = 0.3;
// TeX's \lineskip (1pt at 10pt): the least space between two rows whose
// boxes reach past the strut, which would otherwise touch or overlap.
constexpr qreal kLineSkip = 0.1;
// Space between the pairs of an aligned environment.
constexpr qreal kPairGap = 2.0;

QChar alignmentOf(const Node &a, int column)
{
    if (a.alternateGaps)
        return a.columns == 1 ? QChar('c') : a.align.at(column % 2);
    return column < a.align.size() ? a.align.at(column) : a.align.back();
}

bool hasRule(const std::vector<int> &rules, int boundary)
{
    return std::find(rules.begin(), rules.end(), boundary) != rules.end();
}

} // namespace

Box MathLayout::array(const Node &node, Style st)
{
    Style cellStyle { node.displayCells ? MathStyle::Display : MathStyle::Text, false };
    if (node.style == MathStyle::Script)
        cellStyle.style = MathStyle::Script;
    const qreal em = size(cellStyle);
    const qreal rule = c(MT::FractionRuleThickness, cellStyle);
    const int columns = std::max(1, node.columns);
    const int rows = int(node.lists.size()) / columns;

    std::vector<Box> cells;
    cells.reserve(node.lists.size());
    std::vector<qreal> widths(columns, 0);
    for (size_t i = 0; i < node.lists.size(); ++i) {
        cells.push_back(list(node.lists[i], cellStyle));
        widths[i % columns] = std::max(widths[i % columns], cells.back().width);
    }

    // The space before column `col` (col == columns: after the last), with
    // its vertical rule in the middle when the array has one there.
    const auto boundary = [&](int col, qreal height, qreal depth, std::vector<Box> &row) {
        qreal gap = 0;
        if (col > 0 && col < columns) {
            const bool insidePair = node.alternateGaps && col % 2 == 1;
            gap = insidePair ? 0 : (node.alternateGaps ? kPairGap : node.columnGap) * em;
        } else if (hasRule(node.columnRules, col)) {
            gap = node.columnGap * em; // half before an outer rule, half after
        }
        if (!hasRule(node.columnRules, col)) {
            if (gap != 0)
                row.push_back(Box::MakeKern(gap));
            return;
        }
        row.push_back(Box::MakeKern(col == 0 ? 0 : (gap - rule) / 2));
        row.push_back(Box::MakeRule(rule, height, depth));
        row.push_back(Box::MakeKern(col == columns ? 0 : (gap - rule) / 2));
    };

    std::vector<Box> stack;
    qreal tableWidth = 0;
    qreal previousDepth = 0;
    for (int r = 0; r < rows; ++r) {
        qreal height = kStrutHeight * em, depth = kStrutDepth * em;
        for (int col = 0; col < columns; ++col) {
            height = std::max(height, cells[r * columns + col].height);
            depth = std::max(depth, cells[r * columns + col].depth);
        }
        std::vector<Box> row;
        for (int col = 0; col < columns; ++col) {
            Box cell = std::move(cells[r * columns + col]);
            const qreal extra = widths[col] - cell.width;
            const QChar align = alignmentOf(node, col);
            const qreal before = align == 'l' ? 0 : align == 'r' ? extra : extra / 2;
            boundary(col, height, depth, row);
            row.push_back(Box::MakeKern(before));
            row.push_back(std::move(cell));
            row.push_back(Box::MakeKern(extra - before));
        }
        boundary(columns, height, depth, row);
        Box line = Box::MakeHList(std::move(row));
        line.height = height;
        line.depth = depth;
        tableWidth = line.width;
        if (r > 0) {
            const qreal gap = node.rowGaps.size() >= size_t(r) ? node.rowGaps[r - 1] : 0;
            const bool tall = previousDepth > kStrutDepth * em || height > kStrutHeight * em;
            stack.push_back(
                Box::MakeKern((gap + (node.displayCells ? kJot : 0) + (tall ? kLineSkip : 0)) * em));
        }
        previousDepth = depth;
        stack.push_back(std::move(line));
    }
    if (stack.empty())
        return Box();

    // Horizontal rules go between the rows they separate.
    std::vector<Box> ruled;
    size_t baseline = 0;
    int boundaryIndex = 0;
    for (Box &b : stack) {
        const bool isRow = b.kind != Box::Kern;
        if (isRow && hasRule(node.rowRules, boundaryIndex))
            ruled.push_back(Box::MakeRule(tableWidth, rule, 0));
        if (isRow && boundaryIndex == 0)
            baseline = ruled.size();
        boundaryIndex += isRow;
        ruled.push_back(std::move(b));
    }
    if (hasRule(node.rowRules, rows))
        ruled.push_back(Box::MakeRule(tableWidth, rule, 0));

    Box table = Box::MakeVList(std::move(ruled), baseline);
    // Centre the whole table on the math axis, as TeX's \vcenter does.
    const qreal down = (table.height - table.depth) / 2 - c(MT::AxisHeight, st);
    return Box::MakeShifted(std::move(table), down);
}

} // namespace silk::mmath
