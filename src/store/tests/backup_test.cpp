// Page snapshots listed from the ring in a real per-user store.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <climits>

#include "backup.h"
#include "leveldbstore.h"
#include "logcapture.h"
#include "snapinfo.h"
#include "storetestutil.h"

namespace {

constexpr int kPage = 7;

// Each test signs in as user 0, so every key below carries user id 0; teardown frees the listed
// objects and signs out.
class SnapshotRing : public testing::Test
{
protected:
    void SetUp() override { backup_ = storetest::SignIn(0); }
    void TearDown() override
    {
        qDeleteAll(list_);
        storetest::SignOut();
    }

    void SetIndex(int index)
    {
        // Writes the ring position straight into the store, without going through addSnapshot.
        const QByteArray key = QString::asprintf("backup:section:index:0:%d", kPage).toUtf8();
        backup_->store()->putInt(key.constData(), index);
    }
    void PutSlot(int slot, const QByteArray &value)
    {
        const QByteArray key = QString::asprintf("backup:section:0:%d:%d", kPage, slot).toUtf8();
        backup_->store()->put(key.constData(), value.constData());
    }
    // A valid snapshot whose text names its slot.
    void PutSnapshot(int slot, qint64 time = 1700000000)
    {
        // The text is base64 of UTF-8 holding a non-Latin character, so a listed text equal to
        // SlotTexts shows both are decoded; the time is stored as a JSON number.
        const QJsonObject object {
            { "text",
                QString::fromLatin1(QStringLiteral("slot %1 页").arg(slot).toUtf8().toBase64()) },
            { "time", double(time) }
        };
        PutSlot(slot, QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    QStringList ListedTexts()
    {
        // getSnapshots returns new objects on each call, which the test deletes, so the previous
        // list is freed before it is replaced.
        qDeleteAll(list_);
        list_ = backup_->getSnapshots(kPage);
        QStringList texts;
        for (SnapInfo *info : list_)
            texts << info->text();
        return texts;
    }

    Backup *backup_ = nullptr;
    QList<SnapInfo *> list_;
};

QStringList SlotTexts(std::initializer_list<int> slot_numbers)
{
    QStringList texts;
    for (int slot : slot_numbers)
        texts << QStringLiteral("slot %1 页").arg(slot);
    return texts;
}

} // namespace

TEST_F(SnapshotRing, EmptyWhenNothingIsStored)
{
    EXPECT_EQ(backup_->currentIndex(kPage), 0);
    EXPECT_TRUE(ListedTexts().isEmpty());
}

TEST_F(SnapshotRing, ListsNewestFirstFromTheSlotBeforeTheIndex)
{
    // Position 3 with slots 0 to 2 filled: the newest entry is the slot before the position.
    SetIndex(3);
    for (int slot : { 0, 1, 2 })
        PutSnapshot(slot);
    EXPECT_EQ(ListedTexts(), SlotTexts({ 2, 1, 0 }));
    ASSERT_EQ(list_.size(), 3);
    EXPECT_EQ(list_[0]->sectionId(), kPage);
    EXPECT_EQ(list_[0]->time(), 1700000000);
    // The Q_PROPERTY names are checked too, since QML reads the objects through them.
    EXPECT_EQ(list_[0]->property("time").toLongLong(), 1700000000);
    EXPECT_EQ(list_[0]->property("section_id").toInt(), kPage);
}

TEST_F(SnapshotRing, FullRingWrapsAtTheIndex)
{
    // With 100 slots, position 37 lists 36 down to 0, then wraps to 99 down to 37: all 100, newest
    // first.
    SetIndex(37);
    for (int slot = 0; slot < 100; ++slot)
        PutSnapshot(slot);
    QStringList expected;
    for (int slot = 36; slot >= 0; --slot)
        expected << QStringLiteral("slot %1 页").arg(slot);
    for (int slot = 99; slot >= 37; --slot)
        expected << QStringLiteral("slot %1 页").arg(slot);
    EXPECT_EQ(ListedTexts(), expected);
}

TEST_F(SnapshotRing, AGapEndsTheList)
{
    SetIndex(10);
    // Slot 7 is empty, so listing stops there and slots 6 and 5 are never reached.
    for (int slot : { 9, 8, 6, 5 })
        PutSnapshot(slot);
    EXPECT_EQ(ListedTexts(), SlotTexts({ 9, 8 }));
}

TEST_F(SnapshotRing, ABadSlotIsSkippedAndTheValidOnesStay)
{
    // Each value fails in its own way: not JSON, not an object, text not a string, no time, a
    // string time, a bool time, and a time too large for 64 bits.
    const QByteArray bad[] = {
        "not json",
        "[1, 2]",
        R"({"text": 5, "time": 1})",
        R"({"text": "eA=="})",
        R"({"text": "eA==", "time": "1700000000"})",
        R"({"text": "eA==", "time": true})",
        R"({"text": "eA==", "time": 1e300})",
    };
    for (const QByteArray &value : bad) {
        SetIndex(3);
        PutSnapshot(2);
        PutSlot(1, value);
        PutSnapshot(0);
        // Started after the puts, so only the messages written while listing are checked.
        pennaro::test::LogCapture log;
        EXPECT_EQ(ListedTexts(), SlotTexts({ 2, 0 })) << value.constData();
        EXPECT_TRUE(log.contains("[Backup] skip snapshot of page 7 in slot 1"))
            << value.constData();
    }
}

TEST_F(SnapshotRing, TimesStaySixtyFourBit)
{
    SetIndex(2);
    // A time past the 32-bit range survives, and -12.9 is cut toward zero to -12.
    PutSnapshot(1, 4102444800123LL);
    PutSlot(0, R"({"text": "eA==", "time": -12.9})");
    ListedTexts();
    ASSERT_EQ(list_.size(), 2);
    EXPECT_EQ(list_[0]->time(), 4102444800123LL);
    EXPECT_EQ(list_[1]->time(), -12);
    EXPECT_EQ(list_[1]->text(), "x");
}

// A position from the store (written by another device) may be any int:
// it still names the slot it comes to, at the edges of the range too.
TEST_F(SnapshotRing, AnyStoredPositionListsTheFullRing)
{
    for (int slot = 0; slot < 100; ++slot)
        PutSnapshot(slot);
    // The newest slot is the position taken modulo 100 into 0..99, minus one with wrap: INT_MAX
    // gives 47 so 46, INT_MIN gives 52 so 51, -1 gives 99 so 98, 100 gives 0 so 99.
    const struct
    {
        int position;
        int newest;
    } cases[] = {
        { INT_MAX, 46 },
        { INT_MAX - 1, 45 },
        { INT_MIN, 51 },
        { INT_MIN + 1, 52 },
        { -1, 98 },
        { 100, 99 },
    };
    for (const auto &c : cases) {
        SetIndex(c.position);
        const QStringList texts = ListedTexts();
        ASSERT_EQ(texts.size(), 100) << c.position;
        EXPECT_EQ(texts.first(), QStringLiteral("slot %1 页").arg(c.newest)) << c.position;
    }
}

TEST_F(SnapshotRing, AddedSnapshotsAreListedNewestFirstAndWrap)
{
    SetIndex(98);
    ASSERT_TRUE(backup_->addSnapshot(kPage, QStringLiteral("first 页"), 1700000001));
    ASSERT_TRUE(backup_->addSnapshot(kPage, QStringLiteral("second"), 1700000002));
    // Slots 98 and 99 taken, the position wrapped to 0.
    EXPECT_EQ(backup_->currentIndex(kPage), 0);
    EXPECT_EQ(ListedTexts(), (QStringList { "second", QStringLiteral("first 页") }));
    EXPECT_EQ(list_.first()->time(), 1700000002);

    // 100 more adds fill the whole ring, so exactly the last 100 are listed, with "99" newest.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(backup_->addSnapshot(kPage, QString::number(i), 1700000100 + i));
    const QStringList texts = ListedTexts();
    ASSERT_EQ(texts.size(), 100);
    EXPECT_EQ(texts.first(), "99");
    EXPECT_EQ(texts.last(), "0");
    // An out-of-range position from the store still names a slot.
    SetIndex(-7);
    // -7 wraps to slot 93, and after the add the position is 94.
    ASSERT_TRUE(backup_->addSnapshot(kPage, "after", 1700000300));
    EXPECT_EQ(backup_->currentIndex(kPage), 94);
}

TEST(Backup, KeysCarryTheFullUserIdAndItsLow32Bits)
{
    const qint64 user = (qint64(1) << 32) + 5;
    Backup *backup = storetest::SignIn(user);
    LeveldbStore *store = backup->store();
    // User id 2^32 + 5 = 4294967301: the index key uses it whole, while the slot key uses only its
    // low 32 bits, 5.
    store->put("backup:section:index:4294967301:9", "1");
    store->put("backup:section:5:9:0", R"({"text": "aGk=", "time": 1})");
    const QList<SnapInfo *> list = backup->getSnapshots(9);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0]->text(), "hi");
    qDeleteAll(list);
    storetest::SignOut();
}

TEST(Backup, SnapshotsGivenToQmlAreFreedByItsCollector)
{
    Backup *backup = storetest::SignIn(0);
    backup->store()->put("backup:section:index:0:1", "1");
    backup->store()->put("backup:section:0:1:0", R"({"text": "aGk=", "time": 1})");
    const QList<SnapInfo *> list = backup->getSnapshots(1);
    ASSERT_EQ(list.size(), 1);
    // Listed objects get JavaScript ownership, so a QML engine that drops its references deletes
    // them.
    EXPECT_EQ(QQmlEngine::objectOwnership(list[0]), QQmlEngine::JavaScriptOwnership);

    QPointer<SnapInfo> watch(list[0]);
    {
        QQmlEngine engine;
        QJSValue array = engine.newArray(1);
        array.setProperty(0, engine.newQObject(list[0]));
        engine.globalObject().setProperty("snapshots", array);
        EXPECT_EQ(engine.evaluate("snapshots[0].text + snapshots[0].time").toString(), "hi1");
        engine.globalObject().deleteProperty("snapshots");
        array = QJSValue();
        engine.collectGarbage();
    }
    // The collector's delete is deferred and runs only when posted DeferredDelete events are sent;
    // after that the QPointer reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    storetest::SignOut();
}
