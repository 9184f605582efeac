#include "documentmarkdown.h"

#include "export/mtexthtmlexporter.h"
#include "h2m/htmltomarkdown.h"

QString documentToMarkdown(const QTextDocument *document)
{
    return documentHtmlToMarkdown(MTextHtmlExporter(document).toHtml("utf-8", 0));
}
