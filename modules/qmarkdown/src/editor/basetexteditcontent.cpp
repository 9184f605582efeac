// What the markdown editor item puts into its document apart from typing:
// pictures pasted through the cache delegate, the insert commands for code
// blocks, formulas and tables, and the fitting of frames and pictures to a
// wider item. This version keeps the entry points in place and inserts
// nothing yet.
#include "basetextedit.h"

bool BaseTextEdit::pasteImage()
{
    return false;
}

void BaseTextEdit::insertCode() { }

void BaseTextEdit::insertMath(const char *) { }

void BaseTextEdit::insertTable(int, int) { }

void BaseTextEdit::fitContentToWidth(double) { }

void BaseTextEdit::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QuickTextEdit::geometryChanged(newGeometry, oldGeometry);
}
