#include "documentmarkdown.h"

#include "export/mtexthtmlexporter.h"
#include "h2m/htmltomarkdown.h"

QString documentToMarkdown(const QTextDocument *document)
{
    return documentUtf8HtmlToMarkdown(MTextHtmlExporter(document).toUtf8Html("utf-8", 0));
}
