#pragma once

#include <private/qtextdocumentlayout_p.h>

// The layout of the markdown editor's document: Qt's own document layout
// under a type of the program's own, which the editor installs on its
// document. It changes nothing of the layout.
class BaseDocumentLayout : public QTextDocumentLayout
{
    Q_OBJECT
public:
    explicit BaseDocumentLayout(QTextDocument *document);
};
