#pragma once

#include <QObject>
#include <QString>

// One earlier version of a page, listed by Backup::getSnapshots for the page
// snapshot window. Immutable once made.
class SnapInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(int section_id READ sectionId CONSTANT)
    Q_PROPERTY(qlonglong time READ time CONSTANT)
public:
    // `time` is in seconds since the Unix epoch.
    SnapInfo(const QString &text, qint64 time, int section_id, QObject *parent = nullptr);

    QString text() const { return text_; }
    qint64 time() const { return time_; }
    int sectionId() const { return section_id_; }

private:
    const QString text_;
    const qint64 time_;
    const int section_id_;
};
