// The page history client with a fake clock and a small in-memory server
// that keeps each page's chain and refuses a patch filed under the wrong
// parent, as the real server does.
#include "diffwatcher.h"

#include "diffhelper.h"
#include "logcapture.h"
#include "sectiondiffclient.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using pennaro::DiffHelper;
using pennaro::DiffWatcher;
using pennaro::SectionLogList;

namespace {

// Start of the fake clock in milliseconds; tests step it in 300000 ms (five-minute) waits.
constexpr qint64 kStart = 1700000000000;
// Page id used by most tests; the expected log line "content error: 42" carries it.
constexpr qint64 kPage = 42;

// Hash of the UTF-8 bytes in hex; it names a patch and, as lastMd5, that patch's parent.
QString Md5Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// A chain entry in the stored form: compact JSON with time as a JSON number, the md5, and the
// patch as Base64 of its UTF-8.
QString Entry(qint64 time, const QString &md5, const QString &patch)
{
    const QJsonObject object { { "time", double(time) }, { "md5", md5 },
        { "diff", QString::fromLatin1(patch.toUtf8().toBase64()) } };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// One recorded AddSectionDiff call, with the patch already decoded from Base64.
struct Upload
{
    qint64 id;
    QString lastMd5;
    QString md5;
    QString patch; // decoded
};

// Records the requests; answers them only when the test says so.
class FakeServer : public pennaro::SectionDiffClient
{
public:
    // Only records the request; the chain comes later through ReplyChain, so a test can deliver it
    // late.
    void GetSectionDiffs(qint64 sectionId) override { requests.append(sectionId); }
    void AddSectionDiff(qint64 sectionId, const QString &lastMd5, const QString &md5,
        const QString &diffBase64) override
    {
        const QString patch = QString::fromUtf8(QByteArray::fromBase64(diffBase64.toLatin1()));
        uploads.append({ sectionId, lastMd5, md5, patch });
    }

    // Sends the page's chain as the sync client delivers it.
    void ReplyChain(DiffWatcher &watcher, qint64 id)
    {
        // QHash::value gives an empty list for a page with no chain, which delivers an empty
        // chain.
        watcher.onGetSectionDiffsReply(id, chains.value(id));
    }

    // Answers the upload with the given index: accepted when it follows the
    // chain's last link, refused otherwise (or when `refuse` is set).
    bool Answer(DiffWatcher &watcher, int index, qint64 time, bool refuse = false)
    {
        // Tests answer uploads by index, in any order. The expected parent is the md5 of the last
        // accepted patch, or a null string for an empty chain.
        const Upload &u = uploads.at(index);
        QStringList &chain = chains[u.id];
        const QString expectedParent
            = lastPatch.value(u.id).isNull() ? QString() : Md5Hex(lastPatch[u.id]);
        // Both the parent and the upload's own hash must match; only accepted uploads extend the
        // chain, but the watcher gets a reply either way.
        const bool ok = !refuse && u.lastMd5 == expectedParent && u.md5 == Md5Hex(u.patch);
        if (ok) {
            chain.append(Entry(time, u.md5, u.patch));
            lastPatch[u.id] = u.patch;
        }
        watcher.onAddSectionDiffReply(u.id, ok, time, u.lastMd5, u.md5);
        return ok;
    }

    // Replays every stored patch from empty text, the way a client rebuilds the page from its
    // chain.
    QString ServerText(qint64 id) const
    {
        QString text;
        for (const QString &entry : chains.value(id)) {
            const QJsonObject o = QJsonDocument::fromJson(entry.toUtf8()).object();
            text = DiffHelper::applyPatch(
                text, QString::fromUtf8(QByteArray::fromBase64(o["diff"].toString().toLatin1())));
        }
        return text;
    }

    QList<qint64> requests;
    QList<Upload> uploads;
    QHash<qint64, QStringList> chains;
    QHash<qint64, QString> lastPatch;
};

class DiffWatcherTest : public ::testing::Test
{
protected:
    FakeServer server;
    qint64 now = kStart;
    // server and now are declared above watcher, so they already exist when the watcher is built;
    // the lambda lets tests move time by assigning now.
    DiffWatcher watcher { &server, nullptr, [this] { return now; } };

    // Opens the page and delivers its (possibly empty) chain.
    void Open(qint64 id = kPage)
    {
        watcher.onSectionOpen(id);
        server.ReplyChain(watcher, id);
    }
    // Advances the clock second by second, as the timer would.
    void RunUntil(qint64 t)
    {
        // Steps of at most 1000 ms, with the last one landing exactly on t: from kStart to
        // kStart+2500 this calls Update at +1000, +2000 and +2500. Nothing happens if now is
        // already at or past t.
        while (now < t) {
            now = std::min(now + 1000, t);
            watcher.Update();
        }
    }
};

} // namespace

TEST_F(DiffWatcherTest, SavesWaitFiveMinutesAfterTheOpen)
{
    Open();
    ASSERT_EQ(server.requests, QList<qint64> { kPage });
    now = kStart + 1000;
    watcher.onSectionContentSaved(kPage, "hello");
    EXPECT_TRUE(server.uploads.isEmpty());

    // The save came at +1000, yet the upload is due at +300000, not +301000: the wait counts from
    // the open.
    now = kStart + 299999;
    watcher.Update();
    EXPECT_TRUE(server.uploads.isEmpty());

    now = kStart + 300000;
    watcher.Update();
    ASSERT_EQ(server.uploads.size(), 1);
    // Without a reply the same change is not sent again.
    watcher.Update();
    EXPECT_EQ(server.uploads.size(), 1) << "one upload per change";
}

TEST_F(DiffWatcherTest, TheTimerDrivesTheChecks)
{
    Open();
    watcher.onSectionContentSaved(kPage, "hello");
    now = kStart + 300000;
    QElapsedTimer waited;
    waited.start();
    // No Update call here: only the event loop runs, in 100 ms slices for at most 5 s.
    while (server.uploads.isEmpty() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(server.uploads.size(), 1);
}

TEST_F(DiffWatcherTest, CloseUploadsAtOnceAndForgetsThePage)
{
    Open();
    now = kStart + 1000;
    watcher.onSectionContentSaved(kPage, "written just now");
    // Closing sends at once, though only one second has passed.
    watcher.onSectionClose(kPage);
    ASSERT_EQ(server.uploads.size(), 1);
    ASSERT_TRUE(server.Answer(watcher, 0, now));
    EXPECT_EQ(server.ServerText(kPage), "written just now");
    EXPECT_EQ(watcher.getSectionLogs(kPage), nullptr)
        << "state was deleted, so a new one has no chain";
}

TEST_F(DiffWatcherTest, PageClosedBeforeItsChainUploadsAfterTheReply)
{
    watcher.onSectionOpen(kPage);
    now = kStart + 1000;
    watcher.onSectionContentSaved(kPage, "early text");
    watcher.onSectionClose(kPage);
    // The close leaves the upload waiting for the chain, which supplies its parent.
    EXPECT_TRUE(server.uploads.isEmpty());

    server.ReplyChain(watcher, kPage);
    ASSERT_EQ(server.uploads.size(), 1);
    EXPECT_TRUE(server.Answer(watcher, 0, now));
    EXPECT_EQ(server.ServerText(kPage), "early text");
}

TEST_F(DiffWatcherTest, ChainLinksFollowOneAnother)
{
    Open();
    now = kStart + 300000;
    watcher.onSectionContentSaved(kPage, "# Title\n\nfirst version\n");
    ASSERT_EQ(server.uploads.size(), 1);
    // The first link has an empty parent, and its patch starts from empty text.
    EXPECT_EQ(server.uploads[0].lastMd5, QString());
    EXPECT_EQ(
        DiffHelper::applyPatch(QString(), server.uploads[0].patch), "# Title\n\nfirst version\n");
    // The md5 is the hash of the patch text, not of the page text.
    EXPECT_EQ(server.uploads[0].md5, Md5Hex(server.uploads[0].patch));
    ASSERT_TRUE(server.Answer(watcher, 0, now));

    now += 300000;
    watcher.onSectionContentSaved(kPage, "# Title\n\nsecond version\n");
    ASSERT_EQ(server.uploads.size(), 2);
    EXPECT_EQ(server.uploads[1].lastMd5, server.uploads[0].md5);
    ASSERT_TRUE(server.Answer(watcher, 1, now));

    const SectionLogList *logs = watcher.getSectionLogs(kPage);
    ASSERT_NE(logs, nullptr);
    ASSERT_EQ(logs->size(), 2);
    EXPECT_EQ(logs->at(1)->getMd5(), server.uploads[1].md5);
    EXPECT_EQ(logs->at(1)->getTime(), now);
    // Restoring: each link rebuilds the version it recorded.
    EXPECT_EQ(DiffWatcher::rebuildText(*logs, 1), "# Title\n\nfirst version\n");
    EXPECT_EQ(DiffWatcher::rebuildText(*logs), "# Title\n\nsecond version\n");
}

TEST_F(DiffWatcherTest, ReopenedPageContinuesTheServerChain)
{
    Open();
    now += 300000;
    watcher.onSectionContentSaved(kPage, "one");
    ASSERT_TRUE(server.Answer(watcher, 0, now));
    watcher.onSectionClose(kPage);

    // A second watcher with no state of its own shares the server and the clock, as a fresh
    // session would.
    DiffWatcher other(&server, nullptr, [this] { return now; });
    other.onSectionOpen(kPage);
    server.ReplyChain(other, kPage);
    ASSERT_EQ(other.getSectionLogs(kPage)->size(), 1);
    other.onSectionContentSaved(kPage, "one two");
    other.onSectionClose(kPage);
    // Answer accepts this only if its parent is the md5 of the first session's link.
    ASSERT_EQ(server.uploads.size(), 2);
    EXPECT_TRUE(server.Answer(other, 1, now));
    EXPECT_EQ(server.ServerText(kPage), "one two");
}

// A page saved with the text its chain already holds renews the shared wait
// once, not on every check: the changed page still gets its turn.
TEST_F(DiffWatcherTest, TextEqualToTheChainSendsNothingAndDoesNotStarveOthers)
{
    const QString patch = DiffHelper::makePatch("", "same");
    const QList<qint64> unchanged = { 1, 2, 3 };
    const qint64 changed = 7;
    // Pages 1 to 3 already hold "same" in their chains; page 7 starts empty.
    for (qint64 id : unchanged) {
        server.chains[id] = QStringList { Entry(1, Md5Hex(patch), patch) };
        Open(id);
    }
    Open(changed);
    now = kStart + 1000;
    for (qint64 id : unchanged)
        watcher.onSectionContentSaved(id, "same");
    watcher.onSectionContentSaved(changed, "changed");
    // Each unchanged page may take one wait; the changed one comes after.
    const qint64 deadline = kStart + 300000 * (unchanged.size() + 1) + 1000;
    while (server.uploads.isEmpty() && now < deadline)
        RunUntil(now + 1000);
    ASSERT_EQ(server.uploads.size(), 1);
    EXPECT_EQ(server.uploads[0].id, changed);
}

TEST_F(DiffWatcherTest, TextWithNulIsNeverUploaded)
{
    pennaro::test::LogCapture log;
    Open();
    now = kStart + 300000;
    // The page text holds U+0000.
    watcher.onSectionContentSaved(kPage, QString("before") + QChar(0) + "after");
    RunUntil(now + 5000);
    watcher.onSectionClose(kPage);
    EXPECT_TRUE(server.uploads.isEmpty());
    // The error is logged once, although checks ran for five seconds and the page was closed.
    EXPECT_EQ(log.count("[DiffWatcher] content error: 42"), 1);
}

TEST_F(DiffWatcherTest, EmojiEditsVerifyAndUpload)
{
    Open();
    now = kStart + 300000;
    watcher.onSectionContentSaved(kPage, QString::fromUtf8("mood: 😀 ok"));
    ASSERT_TRUE(server.Answer(watcher, 0, now));
    now += 300000;
    // Only the emoji changes, so the patch must carry the pair whole for the server to rebuild the
    // same text.
    watcher.onSectionContentSaved(kPage, QString::fromUtf8("mood: 😃 ok"));
    ASSERT_EQ(server.uploads.size(), 2);
    ASSERT_TRUE(server.Answer(watcher, 1, now));
    EXPECT_EQ(server.ServerText(kPage), QString::fromUtf8("mood: 😃 ok"));
}

TEST_F(DiffWatcherTest, MalformedChainEntriesAreSkipped)
{
    pennaro::test::LogCapture log;
    const QString p1 = DiffHelper::makePatch("", "abc");
    const QString p2 = DiffHelper::makePatch("abc", "abcdef");
    const QString b64 = QString::fromLatin1(p2.toUtf8().toBase64());
    // Seven bad entries lie between two good ones: text that is not JSON, an array, a string time,
    // a numeric md5, a numeric diff, a diff that is not Base64, and an entry whose md5 and content
    // do not form a patch.
    server.chains[kPage] = QStringList {
        Entry(1, Md5Hex(p1), p1),
        "not json",
        "[1, 2]",
        R"({"time": "yesterday", "md5": "x", "diff": ")" + b64 + "\"}",
        R"({"time": 2, "md5": 5, "diff": ")" + b64 + "\"}",
        R"({"time": 2, "md5": "x", "diff": 17})",
        R"({"time": 2, "md5": "x", "diff": "@@ not base64 @@"})",
        Entry(2, "x", "this is not a patch"),
        Entry(3, Md5Hex(p2), p2),
    };
    Open();
    const SectionLogList *logs = watcher.getSectionLogs(kPage);
    ASSERT_NE(logs, nullptr);
    ASSERT_EQ(logs->size(), 2);
    EXPECT_EQ(logs->at(0)->getTime(), 1);
    EXPECT_EQ(logs->at(1)->getTime(), 3);
    // The skipped entries do not break the chain: p2 still applies to the "abc" that p1 left.
    EXPECT_EQ(DiffWatcher::rebuildText(*logs), "abcdef");
    // One log line for each of the seven skipped entries.
    EXPECT_EQ(log.count("[DiffWatcher] chain entry"), 7);
}

TEST_F(DiffWatcherTest, CloseDuringATimedUploadWaitsForItsReply)
{
    Open();
    now = kStart + 300000;
    watcher.onSectionContentSaved(kPage, "timed");
    ASSERT_EQ(server.uploads.size(), 1);
    watcher.onSectionContentSaved(kPage, "timed, then closed");
    watcher.onSectionClose(kPage);
    // A second change while an upload awaits its reply is held back until that reply.
    EXPECT_EQ(server.uploads.size(), 1) << "one upload per page in flight";

    ASSERT_TRUE(server.Answer(watcher, 0, now));
    ASSERT_EQ(server.uploads.size(), 2) << "the close's upload follows the reply";
    // The held change is chained onto the first upload once that is accepted.
    EXPECT_EQ(server.uploads[1].lastMd5, server.uploads[0].md5);
    ASSERT_TRUE(server.Answer(watcher, 1, now));
    EXPECT_EQ(server.ServerText(kPage), "timed, then closed");
}

TEST_F(DiffWatcherTest, RefusedUploadIsRetriedAgainstTheSameChain)
{
    pennaro::test::LogCapture log;
    Open();
    now = kStart + 300000;
    watcher.onSectionContentSaved(kPage, "v1");
    ASSERT_FALSE(server.Answer(watcher, 0, now, /*refuse=*/true));
    EXPECT_TRUE(log.contains("[DiffWatcher][onAddSectionDiffReply] failed. time:"));
    // A refused upload leaves no link behind.
    EXPECT_TRUE(watcher.getSectionLogs(kPage)->isEmpty());

    RunUntil(now + 300000);
    ASSERT_EQ(server.uploads.size(), 2) << "the refused change is not lost";
    // The retry is filed again under the empty chain's parent.
    EXPECT_EQ(server.uploads[1].lastMd5, QString());
    ASSERT_TRUE(server.Answer(watcher, 1, now));
    EXPECT_EQ(server.ServerText(kPage), "v1");
    EXPECT_EQ(watcher.getSectionLogs(kPage)->size(), 1);
}

TEST_F(DiffWatcherTest, RepliesForOtherPatchesAreNotRecorded)
{
    Open();
    now = kStart + 300000;
    watcher.onSectionContentSaved(kPage, "real");
    // A reply whose md5 belongs to no pending upload is ignored.
    watcher.onAddSectionDiffReply(kPage, true, now, QString(), Md5Hex("some other patch"));
    EXPECT_TRUE(watcher.getSectionLogs(kPage)->isEmpty());
    ASSERT_TRUE(server.Answer(watcher, 0, now));
    ASSERT_EQ(watcher.getSectionLogs(kPage)->size(), 1);
    // The recorded link holds the uploaded patch text itself.
    EXPECT_EQ(watcher.getSectionLogs(kPage)->at(0)->getDiff(), server.uploads[0].patch);
}

TEST_F(DiffWatcherTest, UnansweredUploadIsRetriedAfterATimeout)
{
    Open();
    now = kStart + 300000;
    watcher.onSectionContentSaved(kPage, "lost on the wire");
    ASSERT_EQ(server.uploads.size(), 1);
    // No reply ever comes to upload 0; once the reply timeout has passed, the change is sent
    // again.
    RunUntil(now + 300000 + DiffWatcher::kReplyTimeoutMs);
    ASSERT_EQ(server.uploads.size(), 2);
    // The resent upload is accepted, since upload 0 never reached the chain.
    EXPECT_TRUE(server.Answer(watcher, 1, now));
    EXPECT_EQ(server.ServerText(kPage), "lost on the wire");
}

TEST_F(DiffWatcherTest, ClearForgetsEveryPageAtLogout)
{
    Open();
    now = kStart + 1000;
    watcher.onSectionContentSaved(kPage, "first user's text");
    watcher.clear();
    // A chain that arrives after clear() must not bring the page back.
    watcher.onGetSectionDiffsReply(kPage, {});
    // Runs past the five-minute wait so that any upload left queued would have gone out.
    RunUntil(kStart + 400000);
    EXPECT_TRUE(server.uploads.isEmpty());
}
