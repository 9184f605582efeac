#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace pennaro {

class Chapter;
class Course;
class Section;

// The records the facade hands to QML for the notebook, section and page
// lists: copies made for one call, without a parent, owned by the JavaScript
// engine once handed over (HandToQml), so its collector frees them. Plain
// members, no change signals: a list is asked for again when it changes.

class CourseObj : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(int chapter_count MEMBER chapter_count)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qlonglong modify_time MEMBER modify_time)
public:
    explicit CourseObj(const Course &course);

    int id = 0;
    int chapter_count = 0;
    QString name;
    qlonglong modify_time = 0;
};

class ChapterObj : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(int section_count MEMBER section_count)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qlonglong modify_time MEMBER modify_time)
public:
    explicit ChapterObj(const Chapter &chapter);

    int id = 0;
    int section_count = 0;
    QString name;
    qlonglong modify_time = 0;
};

class SectionObj : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(int course_id MEMBER course_id)
    Q_PROPERTY(int chapter_id MEMBER chapter_id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString desc MEMBER desc)
    Q_PROPERTY(qlonglong date MEMBER date)
public:
    SectionObj(const Section &page, int course_id);

    int id = 0;
    int course_id = 0;
    int chapter_id = 0;
    QString name;
    // The first 100 characters of the page's markdown.
    QString desc;
    qlonglong date = 0;
};

// Marks the object JavaScript-owned and returns it (null stays null).
QObject *HandToQml(QObject *object);

// The objects as a QML list, each handed to the JavaScript engine.
template <typename T> QList<QObject *> HandToQml(const QList<T *> &objects)
{
    QList<QObject *> list;
    list.reserve(objects.size());
    for (T *object : objects)
        list.append(HandToQml(object));
    return list;
}

} // namespace pennaro
