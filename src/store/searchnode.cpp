/*
 * Builds search-hit objects and turns a list of them into a QVariantList that QML can read.
 */
#include "searchnode.h"

#include <QQmlEngine>

SearchNode::SearchNode(int type, const QString &title, const QString &content, int course_id,
    int chapter_id, qint64 section_id)
    : type(type)
    , title(title)
    , content(content)
    , course_id(course_id)
    , chapter_id(chapter_id)
    , section_id(section_id)
{
}

QVariantList ToQmlList(const QList<SearchNode *> &nodes)
{
    QVariantList list;
    list.reserve(nodes.size());
    for (SearchNode *node : nodes) {
        // From here the JavaScript garbage collector frees the node, so C++ must not delete it.
        QQmlEngine::setObjectOwnership(node, QQmlEngine::JavaScriptOwnership);
        list.append(QVariant::fromValue<QObject *>(node));
    }
    return list;
}
