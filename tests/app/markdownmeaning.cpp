/*
 * Runs markdown through cmark-gfm and flattens the HTML so that texts meaning the same compare
 * equal; a failure gives a null string with the reason in error.
 */
#include "markdownmeaning.h"

#include <QProcess>
#include <QRegularExpression>

namespace pennaro::test {

QString MarkdownMeaning(const QString &markdown, QString *error)
{
    QProcess cmark;
    cmark.start(QStringLiteral("cmark-gfm"),
        { "--unsafe", "--extension", "table", "--extension", "strikethrough", "--extension", "tasklist" });
    if (!cmark.waitForStarted(10000)) {
        *error = QStringLiteral("cmark-gfm did not start: ") + cmark.errorString();
        return QString();
    }
    cmark.write(markdown.toUtf8());
    // Closing the input lets cmark-gfm see end of input and exit; without it the wait below would
    // time out.
    cmark.closeWriteChannel();
    if (!cmark.waitForFinished(30000) || cmark.exitStatus() != QProcess::NormalExit || cmark.exitCode() != 0) {
        *error = QStringLiteral("cmark-gfm failed: ") + QString::fromUtf8(cmark.readAllStandardError());
        return QString();
    }
    static const QRegularExpression betweenTags(QStringLiteral(">\\s+<"));
    // A paragraph of line breaks, or a line of them read as an HTML block
    // (between two blocks, or at either end).
    static const QRegularExpression breakParagraph(QStringLiteral("<p>(<br\\s*/?>)+</p>"));
    static const QRegularExpression breakBlock(QStringLiteral("(^|</[a-z0-9]+>)(<br\\s*/?>)+(?=<[a-z]|$)"));
    QString html = QString::fromUtf8(cmark.readAllStandardOutput()).trimmed();
    // Runs first, so the break patterns below see tags side by side.
    html.replace(betweenTags, QStringLiteral("><"));
    html.replace(breakParagraph, QString());
    // The closing tag before the breaks is captured and put back, so "</p><br><h1>" becomes
    // "</p><h1>".
    html.replace(breakBlock, QStringLiteral("\\1"));
    return html.trimmed();
}

} // namespace pennaro::test
