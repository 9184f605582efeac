/*
 * Writes a node tree as indented text lines so tests can compare trees as strings, walking each
 * node before its children.
 */
#include "nodetreedump.h"

#include "render/mnode.h"

#include <QVariant>

namespace pennaro::test {

namespace {

QString Quoted(QString text)
{
    return '"' + text.replace('\n', "\\n") + '"';
}

void DumpNode(const MNode *node, int depth, QStringList *lines)
{
    QString line = QString(depth * 2, ' ') + QString::number(node->type()) + ' '
        + QString::fromUtf8(node->tag());
    // Only properties set on the node are printed, always in this order, so equal trees give equal
    // dumps.
    for (const char *name : { "sort", "language", "src", "alt", "title", "href", "type", "latex",
             "frontMatter", "htmlBlock" }) {
        const QVariant value = node->property(name);
        if (value.isValid())
            line += QStringLiteral(" %1=%2").arg(name, Quoted(value.toString()));
    }
    if (!node->text().isEmpty())
        line += ' ' + Quoted(QString::fromUtf8(node->text()));
    lines->append(line);
    for (const MNode *child : node->children())
        DumpNode(child, depth + 1, lines);
}

} // namespace

// The root itself is left out; its children are printed at depth zero.
QString dumpNodeTree(const MNode *root)
{
    QStringList lines;
    for (const MNode *child : root->children())
        DumpNode(child, 0, &lines);
    return lines.join('\n');
}

} // namespace pennaro::test
