#include "pagetiming.h"

#include "roundtrip.h"
#include "roundtriphost.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace pennaro::pagebench {

void layOut(QTextDocument *document, qreal width)
{
    document->setTextWidth(width);
    // The size is known only once every block has been laid out.
    document->documentLayout()->documentSize();
}

std::unique_ptr<roundtrip::RoundTripHost> openPage(const QString &markdown)
{
    auto host = std::make_unique<roundtrip::RoundTripHost>();
    roundtrip::loadMarkdown(markdown, host.get());
    layOut(host->document(), kPageWidth);
    return host;
}

QString savePage(const QTextDocument *document)
{
    return roundtrip::saveMarkdown(document);
}

std::unique_ptr<QTextDocument> qtOpenPage(const QString &markdown)
{
    auto document = std::make_unique<QTextDocument>();
    document->setMarkdown(markdown);
    layOut(document.get(), kPageWidth);
    return document;
}

QString qtSavePage(const QTextDocument *document)
{
    return document->toMarkdown();
}

} // namespace pennaro::pagebench
