#include "documentdump.h"

#include "render/mtextformatproperty.h"

#include <QHash>
#include <QStringList>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace pennaro::test {

namespace {

struct Dump
{
    QStringList lines;
    QHash<const QTextList *, int> lists;

    void block(const QTextBlock &block, int depth)
    {
        QString text = block.text();
        text.replace(QChar::ObjectReplacementCharacter, QStringLiteral("\\ufffc"));
        text.replace(QChar::LineSeparator, QStringLiteral("\\n"));
        QStringList parts { QStringLiteral("\"%1\"").arg(text) };
        if (const QTextList *list = block.textList()) {
            if (!lists.contains(list))
                lists.insert(list, lists.size() + 1);
            parts << QStringLiteral("list=%1 style=%2 indent=%3")
                         .arg(lists.value(list))
                         .arg(list->format().style())
                         .arg(list->format().indent());
        }
        const QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() > 0)
            parts << QStringLiteral("heading=%1").arg(format.headingLevel());
        if (format.indent() > 0)
            parts << QStringLiteral("blockindent=%1").arg(format.indent());
        line(depth, parts.join(' '));
    }

    void table(QTextTable *table, int depth)
    {
        line(depth, QStringLiteral("table %1x%2").arg(table->rows()).arg(table->columns()));
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                line(depth + 1, QStringLiteral("cell %1,%2").arg(row).arg(column));
                for (auto it = cell.begin(); !it.atEnd(); ++it)
                    item(it, depth + 2);
            }
        }
    }

    void frame(QTextFrame *frame, int depth)
    {
        const QTextFrameFormat format = frame->frameFormat();
        const QString type = format.property(silk::FrameTypeProperty).toString();
        if (type.isEmpty())
            line(depth, QStringLiteral("frame height=%1").arg(format.height().rawValue()));
        else
            line(depth,
                QStringLiteral("frame %1 %2")
                    .arg(type, format.property(silk::FrameLanguageProperty).toString())
                    .trimmed());
        children(frame, depth + 1);
    }

    void item(const QTextFrame::iterator &it, int depth)
    {
        if (QTextFrame *child = it.currentFrame()) {
            if (auto *asTable = qobject_cast<QTextTable *>(child))
                table(asTable, depth);
            else
                frame(child, depth);
        } else {
            block(it.currentBlock(), depth);
        }
    }

    void children(QTextFrame *parent, int depth)
    {
        for (auto it = parent->begin(); !it.atEnd(); ++it)
            item(it, depth);
    }

    void line(int depth, const QString &text) { lines << QString(depth * 2, ' ') + text; }
};

} // namespace

QString dumpDocument(const QTextDocument *document)
{
    Dump dump;
    dump.children(document->rootFrame(), 0);
    return dump.lines.join('\n');
}

} // namespace pennaro::test
