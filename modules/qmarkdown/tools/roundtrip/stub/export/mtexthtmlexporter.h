#pragma once
// TEMPORARY development stand-in until the real exporter lands.
#include <QTextDocument>
class MTextHtmlExporter
{
public:
    explicit MTextHtmlExporter(const QTextDocument *document) : document_(document) {}
    QString toHtml(QByteArray encoding, int) { return document_->toHtml(encoding); }
private:
    const QTextDocument *document_;
};
