#include "documentmarkdown.h"

#include "dom/mhtmldom.h"
#include "export/mtexthtmlexporter.h"
#include "h2m/htmltomarkdown.h"

#include <QTextDocument>

QString documentToMarkdown(const QTextDocument *document)
{
    // The exporter's elements go straight into the tree: no HTML is
    // written, and none read. The tree is converted a part at a time as it
    // grows, and each part freed: a page's tree is many times its text.
    {
        silk::MHtmlElementReader reader;
        DocumentPartsToMarkdown markdown(document->characterCount());
        reader.handOnParts(DocumentPartsToMarkdown::splitsBetween,
            [&markdown](silk::MHtmlTree part) { markdown.add(part); });
        int htmlBytes = 0;
        if (MTextHtmlExporter(document).writeElements("utf-8", &reader, &htmlBytes)) {
            const silk::MHtmlTree last = reader.take();
            if (last)
                return markdown.finish(last);
        }
    }
    // Where the fast reader declines some of them, the HTML is written and
    // read as before.
    // The HTML is read as it is written, a piece at a time, while each
    // piece is still in the processor's cache; a page's HTML is several
    // times its text, and written whole and read again it is not.
    silk::MHtmlPieceReader reader;
    int htmlBytes = 0;
    const bool read = MTextHtmlExporter(document).writeUtf8Html(
        "utf-8", 0, [&](const char *utf8, int size) {
            htmlBytes += size;
            return reader.read(utf8, size);
        });
    const silk::MHtmlTree tree = read ? reader.take() : silk::MHtmlTree();
    if (tree)
        return documentTreeToMarkdown(tree, htmlBytes, document->characterCount());
    // HTML the fast reader declines is read whole, by the HTML5 parser.
    return documentUtf8HtmlToMarkdown(MTextHtmlExporter(document).toUtf8Html("utf-8", 0));
}
