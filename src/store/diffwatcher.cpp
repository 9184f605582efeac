#include "diffwatcher.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include "diffhelper.h"
#include "diffmatchpatch.h"
#include "sectiondiffclient.h"

namespace pennaro {

namespace {

QString Md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The text as its UTF-8 bytes up to the first zero byte: what the server
// stores. A text holding U+0000 therefore never verifies.
QString ServerText(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

// One chain entry as the server sends it, or null with the reason.
SectionLog *ParseEntry(const QString &entry, QString &why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(entry.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        why = QStringLiteral("not a JSON object");
        return nullptr;
    }
    const QJsonObject object = doc.object();
    const QJsonValue time = object.value(QLatin1String("time"));
    const QJsonValue md5 = object.value(QLatin1String("md5"));
    const QJsonValue diff = object.value(QLatin1String("diff"));
    if (!time.isDouble() || !md5.isString() || !diff.isString()) {
        why = QStringLiteral("missing or mistyped member");
        return nullptr;
    }
    const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(
        diff.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QString patchText = QString::fromUtf8(bytes.decoded);
    if (!bytes || patchText.toUtf8() != bytes.decoded) {
        why = QStringLiteral("bad Base64 or UTF-8");
        return nullptr;
    }
    PatchList patches;
    if (!DiffMatchPatch().patch_fromText(patchText, patches, &why))
        return nullptr;
    return new SectionLog(qint64(time.toDouble()), patchText, md5.toString());
}

void DeleteLogs(SectionLogList *logs)
{
    if (!logs)
        return;
    // Later, since the history window may be showing them right now.
    for (SectionLog *log : qAsConst(*logs))
        log->deleteLater();
    delete logs;
}

} // namespace

struct DiffWatcher::SectionState
{
    qint64 id = 0;
    QString text; // as last saved
    bool dirty = false;
    bool logsReceived = false;
    SectionLogList *logs = nullptr; // owned; null until the chain arrives
    QString chainText; // rebuildText(*logs), kept up to date
    bool closePending = false; // closed while an upload could not be made
    bool hasFailedText = false; // failedText did not verify; not retried
    QString failedText;
    // The latest upload, until its reply arrives.
    bool inFlight = false;
    qint64 sentAt = 0;
    QString lastPatch;
    QString lastMd5;
    QString patchedText; // the chain's text once lastPatch is in it

    ~SectionState() { DeleteLogs(logs); }
};

DiffWatcher::DiffWatcher(SectionDiffClient *client, QObject *parent, Clock clock)
    : QObject(parent)
    , client_(client)
    , clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
    , timer_(this)
{
    timestamp_ = clock_();
    connect(&timer_, &QTimer::timeout, this, &DiffWatcher::Update);
    timer_.start(kTimerIntervalMs);
}

DiffWatcher::~DiffWatcher()
{
    clear();
}

void DiffWatcher::clear()
{
    qDeleteAll(states_);
    states_.clear();
}

DiffWatcher::SectionState &DiffWatcher::state(qint64 sectionId)
{
    SectionState *&s = states_[sectionId];
    if (!s) {
        s = new SectionState;
        s->id = sectionId;
    }
    return *s;
}

void DiffWatcher::onSectionOpen(qint64 sectionId)
{
    SectionState &s = state(sectionId);
    s.closePending = false;
    client_->GetSectionDiffs(sectionId);
    s.logsReceived = false;
    timestamp_ = clock_();
}

void DiffWatcher::onSectionContentSaved(qint64 sectionId, const QString &text)
{
    SectionState &s = state(sectionId);
    s.text = text;
    s.dirty = true;
    checkSection(sectionId, Check::Gated);
}

void DiffWatcher::onSectionClose(qint64 sectionId)
{
    state(sectionId).closePending = true;
    finishClose(sectionId);
}

// Uploads what is left and forgets the page, unless the upload has to wait
// for the chain or for the reply to the previous upload; then it is done
// again when that reply arrives.
void DiffWatcher::finishClose(qint64 sectionId)
{
    checkSection(sectionId, Check::Forced);
    SectionState &s = state(sectionId);
    // A closed page is kept until its last upload is answered, so that a
    // refused one is tried again rather than lost.
    const bool waiting = !s.logsReceived || s.inFlight;
    if (s.closePending && !waiting)
        removeState(sectionId);
}

void DiffWatcher::removeState(qint64 sectionId)
{
    delete states_.take(sectionId);
}

void DiffWatcher::Update()
{
    // In id order, so that which page renews the shared wait first does not
    // depend on the hash.
    QList<qint64> ids = states_.keys();
    std::sort(ids.begin(), ids.end());
    for (qint64 id : ids) {
        if (states_.contains(id))
            checkSection(id, Check::Gated);
    }
}

qint64 DiffWatcher::checkSection(qint64 sectionId, Check mode)
{
    SectionState &s = state(sectionId);
    const qint64 now = clock_();
    if (s.inFlight && now - s.sentAt >= kReplyTimeoutMs)
        expireUpload(s, now);
    if (!s.dirty || (mode == Check::Gated && now - timestamp_ < kUploadIntervalMs))
        return now;
    if (!s.logsReceived) {
        qDebug() << "[DiffWatcher] diffs not reply";
        return now;
    }
    if (s.inFlight) {
        // The next patch must follow the one on its way; it goes after the reply.
        qDebug() << "[DiffWatcher] upload in flight" << sectionId;
        return now;
    }
    if (s.chainText == s.text) {
        timestamp_ = now;
        // Nothing to upload until the next save; staying dirty would reset the
        // shared wait every second and starve the other open pages.
        s.dirty = false;
        return now;
    }
    if (upload(s, now)) {
        s.dirty = false;
        timestamp_ = now;
    }
    return now;
}

bool DiffWatcher::upload(SectionState &s, qint64 now)
{
    if (s.hasFailedText && s.text == s.failedText)
        return false; // reported already; waits for a different text
    const QString patch = DiffHelper::makePatch(s.chainText, ServerText(s.text));
    if (DiffHelper::applyPatch(s.chainText, patch) != s.text) {
        qWarning() << "[DiffWatcher] content error:" << s.id;
        s.hasFailedText = true;
        s.failedText = s.text;
        return false;
    }
    s.hasFailedText = false;
    const QString lastMd5
        = s.logs->isEmpty() ? QString() : Md5Hex(s.logs->last()->getDiff().toUtf8());
    const QByteArray patchBytes = patch.toUtf8();
    s.lastPatch = patch;
    s.lastMd5 = Md5Hex(patchBytes);
    s.patchedText = s.text;
    s.inFlight = true;
    s.sentAt = now;
    client_->AddSectionDiff(s.id, lastMd5, s.lastMd5, QString::fromLatin1(patchBytes.toBase64()));
    return true;
}

void DiffWatcher::expireUpload(SectionState &s, qint64 now)
{
    qWarning() << "[DiffWatcher] no reply to upload of" << s.id << "after" << now - s.sentAt
               << "ms";
    s.inFlight = false;
    s.dirty = true; // a late success is still recorded (see onAddSectionDiffReply)
}

void DiffWatcher::onGetSectionDiffsReply(qint64 sectionId, const QStringList &entries)
{
    if (!states_.contains(sectionId)) {
        qDebug() << "[DiffWatcher] chain for a page not open:" << sectionId;
        return;
    }
    SectionState &s = state(sectionId);
    DeleteLogs(s.logs);
    s.logs = parseSectionLogs(entries);
    s.chainText = rebuildText(*s.logs);
    s.logsReceived = true;
    if (s.closePending)
        finishClose(sectionId);
}

void DiffWatcher::onAddSectionDiffReply(
    qint64 sectionId, bool ok, qint64 time, const QString &lastMd5, const QString &md5)
{
    SectionState *s = states_.value(sectionId);
    if (!s || s->lastMd5.isEmpty() || md5 != s->lastMd5) {
        // Not the upload we are waiting for: never file a patch under
        // another patch's MD5.
        qDebug() << "[DiffWatcher] reply for no pending upload:" << sectionId << md5;
        return;
    }
    s->inFlight = false;
    if (!ok) {
        qWarning() << "[DiffWatcher][onAddSectionDiffReply] failed. time:" << time
                   << " last_md5:" << lastMd5 << " md5:" << md5;
        s->dirty = true; // try again, so the edit is not lost from the history
        s->lastMd5.clear();
        return;
    }
    const bool known = s->logs && !s->logs->isEmpty() && s->logs->last()->getMd5() == md5;
    if (s->logs && !known) {
        s->logs->append(new SectionLog(time, s->lastPatch, md5));
        s->chainText = s->patchedText;
    }
    s->lastMd5.clear();
    if (s->closePending)
        finishClose(sectionId);
}

SectionLogList *DiffWatcher::getSectionLogs(qint64 sectionId)
{
    return state(sectionId).logs;
}

SectionLogList *DiffWatcher::parseSectionLogs(const QStringList &entries)
{
    auto *logs = new SectionLogList;
    for (int i = 0; i < entries.size(); ++i) {
        QString why;
        if (SectionLog *log = ParseEntry(entries[i], why))
            logs->append(log);
        else
            qWarning() << "[DiffWatcher] chain entry" << i << "skipped:" << why;
    }
    return logs;
}

QString DiffWatcher::rebuildText(const SectionLogList &logs, int count)
{
    if (count < 0 || count > logs.size())
        count = logs.size();
    QString text;
    for (int i = 0; i < count; ++i)
        text = DiffHelper::applyPatch(text, logs[i]->getDiff());
    return text;
}

} // namespace pennaro
