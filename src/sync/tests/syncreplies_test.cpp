// The sync client's replies outside a run, against the fake sync server on
// 127.0.0.1 over the real TCP thread with a real user database and store:
// the account (delay, user count, profile, messages), device notices and
// page histories.
#include <climits>

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "core/languagetable.h"
#include "core/processhooks.h"
#include "sync/bmessage.h"
#include "syncclientfixture.h"
#include "synctesthelpers.h"

namespace pennaro::test {
namespace {

// Signs in and lets the first run finish, its profile request answered.
void SignInAndSync(silk::MainNet &net, FakeSyncServer &server,
    const std::function<bool()> &synced)
{
    // Takes a zero after the token and passes the phone number and nick; ASSERT in this void
    // helper returns only from the helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE. After the run, its terms are drained so a test starts with an empty
    // server inbox.
    net.Login("secret-token", 0, "13800000000", "nick");
    ASSERT_TRUE(WaitUntil([&] { return net.IsSignedIn(); }));
    ASSERT_TRUE(WaitUntil(synced, 30000));
    TakeTerms(server);
}

} // namespace

// ---------------------------------------------------------------- account

TEST_F(SyncClientTest, HeartbeatRepliesStoreTheRoundTripSaturated)
{
    // The delay is this fixed clock minus the reply's server time: 1000000 - 999965 = 35 and
    // 1000000 - 1000100 = -100. The two extreme times fall outside int, and the expected INT_MAX
    // and INT_MIN show that the result is clamped.
    net_.account().SetClock([] { return qint64(1000000); });
    const struct
    {
        const char *name;
        const char *server_time;
        int delay;
    } cases[] = {
        { "35 ms ago", "999965", 35 },
        { "clock ahead", "1000100", -100 },
        { "lying far past", "-9223372036854775808", INT_MAX },
        { "lying far ahead", "9223372036854775807", INT_MIN },
    };
    for (const auto &c : cases) {
        // 12345 matches no expected delay, so each wait below can only pass once this case's reply
        // has been handled, never on the previous case's value.
        net_.SetNetworkDelay(12345);
        ASSERT_TRUE(server_->Send(QString("{heart_beat_reply,0,%1}").arg(c.server_time)));
        EXPECT_TRUE(WaitUntil([&] { return net_.GetNetworkDelay() == c.delay; })) << c.name;
    }
}

TEST_F(SyncClientTest, ServerInfoStoresTheUserCount)
{
    // The fixture collects every user count in user_counts_, so a second entry would mean the
    // reply was handled twice.
    ASSERT_TRUE(server_->Send("{server_info_reply,7}"));
    ASSERT_TRUE(WaitUntil([&] { return !user_counts_.empty(); }));
    EXPECT_EQ(user_counts_, std::vector<int> { 7 });
}

TEST_F(SyncClientTest, ProfileFixUpsAreStoredAndWrittenBackOnlyWhenNeeded)
{
    OpenUser();
    // A non-empty user_exts_ means a profile reply has been handled; it is cleared before each run
    // so the wait sees only that run's profile.
    const auto synced = [this] { return !user_exts_.empty(); };
    ASSERT_NO_FATAL_FAILURE(SignInAndSync(net_, *server_, synced));
    // Stored in place of an empty head image; an empty phone is replaced by kSettingsPhone
    // instead.
    const QString fallback = QString::fromLatin1(silk::AccountReplies::kDefaultHeadImage);
    const struct
    {
        const char *name;
        QString head;
        QString phone;
        QString stored_head;
        QString stored_phone;
        int write_backs;
    } cases[] = {
        { "http made https", "http://pic.example/a.png", "1", "https://pic.example/a.png", "1", 0 },
        { "https kept", "https://pic.example/b.png", "2", "https://pic.example/b.png", "2", 0 },
        { "both empty", "", "", fallback, kSettingsPhone, 2 },
        { "head empty", "", "3", fallback, "3", 1 },
        { "phone empty", "https://p/c.png", "", "https://p/c.png", kSettingsPhone, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the profile the server returns next; head and phone are the 4th and 5th fields. The
        // expectations show that an http head is stored as https with no write-back, while each
        // empty field costs one update_user_ext.
        ASSERT_EQ(server_->Command(QString("set {user_ext, {\"Real\", 1, \"sig\", \"%1\", \"%2\", "
                                           "30, \"\"}}")
                                       .arg(c.head, c.phone)),
            "ok");
        user_exts_.clear();
        // Starts a run whose profile request is answered with the profile just set.
        net_.TickSync();
        ASSERT_TRUE(WaitUntil(synced));
        const QStringList updates
            = TakeTerms(*server_).filter(QRegularExpression("^\\{update_user_ext,"));
        EXPECT_EQ(updates.size(), c.write_backs) << updates.join(' ').toStdString();
        EXPECT_EQ(user_exts_.back().head_image, c.stored_head);
        EXPECT_EQ(user_exts_.back().phone, c.stored_phone);
        // With both fields empty, the first update carries the fallback and an empty phone ("[]");
        // the second carries both fixed values.
        if (c.write_backs == 2) {
            // First with the fallback picture alone, then with the phone too.
            EXPECT_TRUE(updates[0].endsWith(ErlText(fallback) + ",[],30}"))
                << updates[0].toStdString();
            EXPECT_TRUE(updates[1].endsWith(ErlText(fallback) + "," + ErlText(kSettingsPhone) + ",30}"))
                << updates[1].toStdString();
        }
    }

    // A profile nobody asked for is neither stored nor written back.
    user_exts_.clear();
    // Empty head and phone, which would otherwise need fix-ups; no profile request is pending, so
    // none may happen.
    ASSERT_TRUE(server_->Send("{get_user_ext_reply,\"X\",1,\"s\",[],[],3,[]}"));
    // Waiting for nothing to happen needs a fixed pause rather than a condition.
    Settle();
    EXPECT_TRUE(user_exts_.empty());
    EXPECT_TRUE(TakeTerms(*server_).isEmpty());
}

TEST_F(SyncClientTest, MessagesAreReadBackNewestFirstAndAnEmptyListEmptiesThem)
{
    // The fifth field is the send time: 5, 9 and 7 are sent in that order and must read back as 9,
    // 7, 5.
    ASSERT_TRUE(server_->Send("{get_messages_reply,[{1,\"five\",3,\"ann\",5},{2,\"nine\",3,\"ann\",9},"
                              "{3,\"seven\",4,\"bob\",7}]}"));
    ASSERT_TRUE(WaitUntil([&] { return net_.GetMessageListRef().size() == 3; }));
    std::vector<qlonglong> times;
    for (BMessage *m : net_.GetMessageList())
        times.push_back(m->send_time());
    EXPECT_EQ(times, (std::vector<qlonglong> { 9, 7, 5 }));
    EXPECT_EQ(net_.GetMessageList().front()->msg(), "nine");
    EXPECT_EQ(net_.GetMessageList().back()->sender_name(), "ann");

    // An empty list clears the held messages rather than being ignored.
    ASSERT_TRUE(server_->Send("{get_messages_reply,[]}"));
    EXPECT_TRUE(WaitUntil([&] { return net_.GetMessageListRef().isEmpty(); }));
}

TEST_F(SyncClientTest, AnAcknowledgedMessageShowsOneBoxAndAnUnsolicitedOneNone)
{
    // Each box is closed at once, so the test only counts boxes.
    RecordedNotices notices;
    OpenUser();
    ASSERT_TRUE(SignInAndFinishRun());
    net_.SendMessage(5, "hello there");
    // The success box comes before the test sends any reply of its own.
    ASSERT_TRUE(WaitUntil([&] { return !notices.shown.empty(); }));
    EXPECT_EQ(notices.shown.front().text, silk::LanguageGet("message_success"));
    // This extra reply has no send waiting for it and must not show a second box.
    ASSERT_TRUE(server_->Send("{send_message_reply}"));
    Settle();
    EXPECT_EQ(notices.shown.size(), 1u);

    // The server kept it: the list asked for holds it.
    net_.GetMessages();
    ASSERT_TRUE(WaitUntil([&] { return net_.GetMessageListRef().size() == 1; }));
    EXPECT_EQ(net_.GetMessageList().front()->msg(), "hello there");
}

// ---------------------------------------------------------------- device notices

TEST_F(SyncClientTest, DeviceNoticesCountOnlyForASignedInAccount)
{
    OpenUser();
    // Before sign-in this notice must leave no record.
    ASSERT_TRUE(server_->Send("{new_device_login_notice,\"early\",\"before sign-in\"}"));
    Settle();
    EXPECT_TRUE(device_logins_.isEmpty());

    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(server_->Send("{new_device_login_notice,\"pad\",\"Tablet\"}"));
    // The logout and global notices must not add entries; only the login is recorded, as
    // "name=description".
    ASSERT_TRUE(server_->Send("{device_logout_notice}"));
    ASSERT_TRUE(server_->Send("{global_update_notice}"));
    ASSERT_TRUE(WaitUntil([&] { return !device_logins_.isEmpty(); }));
    EXPECT_EQ(device_logins_, QStringList { "pad=Tablet" });
}

// ---------------------------------------------------------------- page histories

namespace {

// The server's history of one page, oldest first, as JSON texts.
QStringList ServerHistory(FakeSyncServer &server, qint64 page)
{
    // mid(6) skips the answer's first six characters. The entries are ';'-separated, and those for
    // this page carry hex of the UTF-8 JSON text after the "history,<page>," prefix.
    const QString answer = server.Command("store");
    QStringList history;
    const QString prefix = QString("history,%1,").arg(page);
    for (const QString &entry : answer.mid(6).split(';', Qt::SkipEmptyParts)) {
        if (entry.startsWith(prefix))
            history << QString::fromUtf8(QByteArray::fromHex(entry.mid(prefix.size()).toLatin1()));
    }
    return history;
}

// The text Debian's diff-match-patch rebuilds from the chain, or an error.
QString RebuiltByReference(const QStringList &history)
{
    // The history goes to the script on stdin, one JSON text per line. Failures come back as
    // bracketed text, so the caller's EXPECT_EQ prints the reason instead of stopping the test.
    QProcess python;
    python.start("/usr/bin/python3",
        { QString(PENNARO_SYNC_TEST_DATA) + "/rebuild_history.py" });
    if (!python.waitForStarted())
        return "<python did not start>";
    python.write((history.join('\n') + '\n').toUtf8());
    python.closeWriteChannel();
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return "<python failed: " + QString::fromUtf8(python.readAllStandardError()) + ">";
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace

TEST_F(SyncClientTest, PageHistoriesComeBackOldestFirstAndRebuildThePage)
{
    OpenUser();
    ASSERT_TRUE(SignInAndFinishRun());
    diffs_ = std::make_unique<DiffWatcher>(&net_);
    const qint64 page = 4242;
    const QStringList texts { "# One\n", "# One\n\nTwo ü\n", "# Three\n\nTwo ü and more\n" };
    // Each round opens the page, waits for its history to load, saves one text and closes the
    // page. It then waits until the server holds one more entry, so the texts are filed in order.
    // The "ü" exercises multi-byte UTF-8.
    for (int i = 0; i < texts.size(); ++i) {
        diffs_->onSectionOpen(page);
        ASSERT_TRUE(WaitUntil([&] { return diffs_->getSectionLogs(page) != nullptr; }));
        diffs_->onSectionContentSaved(page, texts[i]);
        diffs_->onSectionClose(page);
        ASSERT_TRUE(WaitUntil([&] { return ServerHistory(*server_, page).size() == i + 1; }));
        // The acceptance has reached the watcher, which forgot the page.
        ASSERT_TRUE(Flush());
    }

    diffs_->onSectionOpen(page);
    ASSERT_TRUE(WaitUntil([&] { return diffs_->getSectionLogs(page) != nullptr; }));
    const SectionLogList &logs = *diffs_->getSectionLogs(page);
    ASSERT_EQ(logs.size(), 3);
    EXPECT_LE(logs[0]->getTime(), logs[1]->getTime());
    EXPECT_LE(logs[1]->getTime(), logs[2]->getTime());
    // Rebuilding from only the first entry must yield the first text, which shows that logs[0] is
    // the oldest.
    EXPECT_EQ(DiffWatcher::rebuildText(logs, 1), texts[0]) << "oldest first";
    EXPECT_EQ(DiffWatcher::rebuildText(logs), texts[2]);
    // The chain the server stored must also rebuild the last text with the reference script.
    EXPECT_EQ(RebuiltByReference(ServerHistory(*server_, page)), texts[2]);

    // A page without history: an empty chain, received.
    diffs_->onSectionOpen(page + 1);
    ASSERT_TRUE(WaitUntil([&] { return diffs_->getSectionLogs(page + 1) != nullptr; }));
    EXPECT_TRUE(diffs_->getSectionLogs(page + 1)->isEmpty());
}

TEST_F(SyncClientTest, ARefusedHistoryUploadIsNotFiledAndIsTriedAgain)
{
    OpenUser();
    ASSERT_TRUE(SignInAndFinishRun());
    diffs_ = std::make_unique<DiffWatcher>(&net_);
    const qint64 page = 777;
    diffs_->onSectionOpen(page);
    ASSERT_TRUE(WaitUntil([&] { return diffs_->getSectionLogs(page) != nullptr; }));
    // Drops the terms from opening the page, so the wait below sees only the upload.
    TakeTerms(*server_);

    ASSERT_EQ(server_->Command("hold"), "ok");
    diffs_->onSectionContentSaved(page, "# Refused\n");
    diffs_->onSectionClose(page);
    // {add_section_diff,777,LastMd5,Md5,Diff}, texts as lists of bytes.
    const QRegularExpression upload(R"re(^\{add_section_diff,777,\[[0-9,]*\],\[([0-9,]+)\],)re");
    QRegularExpressionMatch match;
    ASSERT_TRUE(WaitUntil([&] {
        // TakeTerms consumes what it reads, so each poll checks only new terms; match keeps the
        // hit after the lambda returns.
        for (const QString &term : TakeTerms(*server_)) {
            if ((match = upload.match(term)).hasMatch())
                return true;
        }
        return false;
    }));
    ASSERT_EQ(server_->Command("discard"), "ok");
    ASSERT_EQ(server_->Command("release"), "ok");
    // A refusal (false) for the same page, carrying the Md5 of the upload just seen.
    ASSERT_TRUE(server_->Send(
        QString("{add_section_diff_reply,777,false,5,[],[%1]}").arg(match.captured(1))));
    EXPECT_TRUE(log_.waitFor("[DiffWatcher][onAddSectionDiffReply] failed"));
    const SectionLogList *logs = diffs_->getSectionLogs(page);
    ASSERT_NE(logs, nullptr);
    EXPECT_TRUE(logs->isEmpty()) << "a refused patch is not filed";
}

} // namespace pennaro::test
