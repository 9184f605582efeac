#include "basedocumentlayout.h"

BaseDocumentLayout::BaseDocumentLayout(QTextDocument *document)
    : QTextDocumentLayout(document)
{
}
