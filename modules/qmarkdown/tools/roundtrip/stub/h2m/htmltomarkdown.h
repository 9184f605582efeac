#pragma once
// TEMPORARY development stand-in until the real converter lands.
#include <QTextDocument>
inline QString htmlToMarkdown(QString html, int *, int)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toMarkdown();
}
