#pragma once

// A formula of a page. The render leaves a placeholder (U+FFFC already
// carrying the formula's kind and source, so that a formula that never
// typesets is still saved as itself) and a task; the task typesets the
// source on the formula worker and writes the picture over exactly that
// placeholder. A page switched meanwhile, a placeholder deleted meanwhile or
// an editor closed meanwhile leave the document untouched.

#include "mrenderernode.h"

class MRendererMathLocalNode : public MRendererNode
{
    Q_OBJECT
public:
    void render(QTextCursor *cursor) override;
};

// The format a formula's placeholder and picture start from: the markdown
// character format, inside the link of `around` when there is one.
QTextCharFormat formulaBaseFormat(const QTextCharFormat &around);
