#include "pagetiming.h"

#include "roundtrip.h"
#include "roundtriphost.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <private/qtextdocumentlayout_p.h>

#include <limits>

namespace pennaro::pagebench {

void layOut(QTextDocument *document, qreal width)
{
    document->setTextWidth(width);
    finishLayout(document);
}

qreal finishLayout(QTextDocument *document)
{
    // Asked for its size, the layout works through the document in steps of
    // about a thousand characters, and each step first visits every frame
    // of the document: quadratic on a page of many frames. Asked to reach a
    // height instead, it doubles its steps. The height is the largest its
    // fixed-point coordinates hold.
    if (auto *layout = qobject_cast<QTextDocumentLayout *>(document->documentLayout()))
        layout->ensureLayouted(std::numeric_limits<int>::max() / 64 - 1);
    return document->documentLayout()->documentSize().height();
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
