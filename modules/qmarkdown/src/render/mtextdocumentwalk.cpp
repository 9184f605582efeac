/*
 * Drives a visitor recursively over a frame's content. It also gives the outline visitor its table
 * and cell lines, indented by depth.
 */
#include "mtextdocumentwalk.h"

#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>

namespace silk {

namespace {

// A null current frame means the iterator stands on a block. Tables are always descended, with
// cells at depth + 1 and their content at depth + 2. Other frames are entered only when visitFrame
// returns true.
void WalkItems(QTextFrame::iterator it, MTextDocumentVisitor *visitor, int depth)
{
    for (; !it.atEnd(); ++it) {
        QTextFrame *child = it.currentFrame();
        if (!child) {
            visitor->visitBlock(it.currentBlock(), depth);
        } else if (auto *table = qobject_cast<QTextTable *>(child)) {
            visitor->visitTable(table, depth);
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 0; column < table->columns(); ++column) {
                    const QTextTableCell cell = table->cellAt(row, column);
                    visitor->visitCell(cell, row, column, depth + 1);
                    WalkItems(cell.begin(), visitor, depth + 2);
                }
            }
        } else if (visitor->visitFrame(child, depth)) {
            WalkItems(child->begin(), visitor, depth + 1);
        }
    }
}

} // namespace

void MTextDocumentOutline::visitTable(QTextTable *table, int depth)
{
    line(depth, QStringLiteral("table %1x%2").arg(table->rows()).arg(table->columns()));
}

void MTextDocumentOutline::visitCell(const QTextTableCell &, int row, int column, int depth)
{
    line(depth, QStringLiteral("cell %1,%2").arg(row).arg(column));
}

void MTextDocumentOutline::line(int depth, const QString &text)
{
    // For example, depth 3 yields six leading spaces before the text.
    lines_ << QString(depth * 2, QLatin1Char(' ')) + text;
}

void walkTextFrame(QTextFrame *frame, MTextDocumentVisitor *visitor, int depth)
{
    WalkItems(frame->begin(), visitor, depth);
}

} // namespace silk
