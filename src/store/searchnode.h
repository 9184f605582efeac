#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

// One search hit as the search list shows it. Created without a parent: the
// caller of the search owns it until it is handed to QML (ToQmlList).
class SearchNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString content MEMBER content)
    Q_PROPERTY(int type MEMBER type)
    Q_PROPERTY(int course_id MEMBER course_id)
    Q_PROPERTY(int chapter_id MEMBER chapter_id)
    Q_PROPERTY(qint64 section_id MEMBER section_id)
public:
    enum Type {
        kCourse = 1,
        kChapter = 2,
        kPageByName = 3,
        kPageByText = 4,
    };

    SearchNode(int type, const QString &title, const QString &content, int course_id,
        int chapter_id, qint64 section_id);

    int type = 0;
    QString title;
    // A snippet of the page's text for pages; empty for notebooks and
    // sections.
    QString content;
    int course_id = 0;
    // 0 for a notebook.
    int chapter_id = 0;
    // 0 for a notebook or a section.
    qint64 section_id = 0;
};

// The nodes as a list QML can read, each one given to the JavaScript engine
// so that its garbage collector frees it once the list is no longer used.
QVariantList ToQmlList(const QList<SearchNode *> &nodes);
