#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

#include "sectionlog.h"

namespace pennaro {

class SectionDiffClient;

// The client side of the pages' edit history on the sync server. When a page
// opens, its chain of patches is requested; while it is edited, at most once
// every five minutes (and at once when it closes) one patch from the text the
// chain rebuilds to the page's current text is uploaded and, once the server
// accepts it, appended to the local chain.
//
// Main thread only: the page controller's calls, the sync client's replies
// and the one-second timer all arrive there.
class DiffWatcher : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>; // ms since the epoch

    static constexpr qint64 kUploadIntervalMs = 300000;
    static constexpr int kTimerIntervalMs = 1000;
    // An upload without a reply for this long counts as failed, so that a
    // dropped connection does not stop a page's history for good.
    static constexpr qint64 kReplyTimeoutMs = 60000;

    // The client must outlive the watcher. Without a clock the system clock
    // is used.
    explicit DiffWatcher(SectionDiffClient *client, QObject *parent = nullptr, Clock clock = {});
    ~DiffWatcher() override;

    void onSectionOpen(qint64 sectionId);
    void onSectionContentSaved(qint64 sectionId, const QString &text);
    void onSectionClose(qint64 sectionId);

    // Replies of the sync client. Entries are JSON texts, oldest first.
    void onGetSectionDiffsReply(qint64 sectionId, const QStringList &entries);
    void onAddSectionDiffReply(
        qint64 sectionId, bool ok, qint64 time, const QString &lastMd5, const QString &md5);

    // The page's chain, oldest first; null until the server's chain arrived.
    // The list and its links stay owned by the watcher.
    SectionLogList *getSectionLogs(qint64 sectionId);

    // Forgets every page (at logout), so that nothing of one user is ever
    // uploaded under the next. Replies still on their way are ignored.
    void clear();

    // Links made from server entries; entries that are not well-formed
    // (JSON, types, Base64, patch text) are logged and left out.
    static SectionLogList *parseSectionLogs(const QStringList &entries);
    // The page text after the first `count` links (all when negative),
    // starting from the empty text: what restoring that version gives.
    static QString rebuildText(const SectionLogList &logs, int count = -1);

public slots:
    void Update();

private:
    struct SectionState;
    enum class Check { Gated, Forced };

    SectionState &state(qint64 sectionId);
    qint64 checkSection(qint64 sectionId, Check mode);
    bool upload(SectionState &s, qint64 now);
    void expireUpload(SectionState &s, qint64 now);
    void finishClose(qint64 sectionId);
    void removeState(qint64 sectionId);

    SectionDiffClient *client_;
    Clock clock_;
    QTimer timer_;
    qint64 timestamp_ = 0; // shared by all pages
    QHash<qint64, SectionState *> states_;
};

} // namespace pennaro
