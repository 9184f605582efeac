#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace pennaro {

// The signed-in user as the screens see it: who it is, and counts of the
// user's notebooks, sections, pages and characters. The counts are computed
// on every read from the application manager's current notebook model, so
// they follow the model at once; without a model they are 0. Sums are taken
// in 64 bits; the int counts saturate at INT_MAX.
//
// The guest is id 0 with the nickname "Guest". No parent: the application
// manager owns the signed-in user. Main thread only.
class User : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qlonglong id READ id WRITE setId)
    Q_PROPERTY(QString nickname READ nickname WRITE setNickname)
    Q_PROPERTY(QString head READ head WRITE setHead)
    Q_PROPERTY(qlonglong create_time READ create_time WRITE setCreateTime)
    Q_PROPERTY(int courseCount READ getCourseCount)
    Q_PROPERTY(int chapterCount READ getChapterCount)
    Q_PROPERTY(int sectionCount READ getSectionCount)
    Q_PROPERTY(qlonglong wordCount READ getWordCount)

public:
    User(qint64 id, const QString &nickname, qint64 create_time = 0);
    ~User() override;

    qint64 id() const { return id_; }
    void setId(qint64 id) { id_ = id; }
    const QString &nickname() const { return nickname_; }
    void setNickname(const QString &nickname) { nickname_ = nickname; }
    // The head picture's address.
    const QString &head() const { return head_; }
    void setHead(const QString &head) { head_ = head; }
    // Milliseconds since the epoch.
    qint64 create_time() const { return create_time_; }
    void setCreateTime(qint64 ms) { create_time_ = ms; }

    // Listed notebooks (neither deleted ones nor the hidden one).
    int getCourseCount() const;
    // Sections of those notebooks.
    int getChapterCount() const;
    // Pages of those sections.
    int getSectionCount() const;
    // UTF-16 code units of those pages' markdown (not words).
    qint64 getWordCount() const;

private:
    qint64 id_;
    QString nickname_;
    QString head_;
    qint64 create_time_;
};

} // namespace pennaro
