// What outlives a run and who is signed in: the open page and the user in the
// real global settings store of the test's home, the user's counts over a real
// notebook model, the profile, and device notices decoded from real term
// bytes.
#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariant>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "appmanager.h"
#include "appstaterecover.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "logcapture.h"
#include "multideviceswatcher.h"
#include "net/netcmd.h"
#include "recordingsink.h"
#include "settingstore.h"
#include "store/tests/modeltestdb.h"
#include "termbuilder.h"
#include "user.h"
#include "userext.h"

namespace pennaro {
namespace {

// Flushes only the objects already queued by deleteLater, without running an event loop, so a
// QPointer checked right afterwards shows whether the manager handed its old object over for
// deletion.
void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Goes to the manager's single setting store and opens it on every call, so each helper and test
// can read or write without an open step of its own.
SettingStore *Settings()
{
    SettingStore *settings = AppManager::GetInstance()->GetSettingStore();
    settings->open();
    return settings;
}

class AppStateRecoverTest : public ::testing::Test
{
protected:
    // The store is the real global one in the test's home, so values from earlier tests or runs
    // would leak in; deleting these six keys makes each of them read back as an empty string.
    void SetUp() override
    {
        for (const char *key : { "app_page_course_id", "app_page_chapter_id", "app_page_section_id",
                 "user_id", "user_nickname", "user_create_time" })
            Settings()->del(key);
    }

    // Reads the raw text of the three page keys, in course, chapter, section order, so tests
    // compare what was written rather than what the object reports.
    QStringList StoredOpenPage() const
    {
        return { Settings()->get("app_page_course_id"), Settings()->get("app_page_chapter_id"),
            Settings()->get("app_page_section_id") };
    }

    // Built when the fixture is constructed, which is before SetUp deletes the keys; the tests
    // rely on its getters seeing the store as it is when they are called.
    AppStateRecover recover { Settings() };
};

TEST_F(AppStateRecoverTest, OpenPageIsRestoredByTheNextRunWith64BitIds)
{
    EXPECT_EQ(recover.getSectionId(), 0);
    // 2^40 + 7 = 1099511627776 + 7 = 1099511627783, past 32 bits, so both the stored text and the
    // value read back prove the id is kept as a 64-bit number.
    const qint64 page = (qint64(1) << 40) + 7;
    recover.SaveOpenState(3, 5, page);
    EXPECT_EQ(StoredOpenPage(), (QStringList { "3", "5", "1099511627783" }));

    // A second object over the same store stands for the next run: nothing passes from the first
    // object except what was written.
    AppStateRecover next_run(Settings());
    EXPECT_EQ(next_run.getCourseId(), 3);
    EXPECT_EQ(next_run.getChapterId(), 5);
    EXPECT_EQ(next_run.getSectionId(), page);
}

TEST_F(AppStateRecoverTest, NothingIsWrittenWhilePaused)
{
    recover.pause();
    recover.SaveOpenState(1, 1, 1);
    EXPECT_EQ(StoredOpenPage(), (QStringList { "", "", "" }));
    recover.resume();

    recover.SaveOpenState(1, 2, 3);
    // Once paused, both later saves are dropped, and the getter still reports 3, the last value
    // written, not 9.
    recover.pause();
    recover.SaveOpenState(4, 5, 6);
    recover.SaveOpenState(7, 8, 9);
    EXPECT_EQ(StoredOpenPage(), (QStringList { "1", "2", "3" }));
    EXPECT_EQ(recover.getSectionId(), 3);

    recover.resume();
    // After resume, saves reach the store again straight away.
    recover.SaveOpenState(10, 11, 12);
    EXPECT_EQ(StoredOpenPage(), (QStringList { "10", "11", "12" }));
}

TEST_F(AppStateRecoverTest, ClearOpenStateWritesZerosUnlessPaused)
{
    recover.SaveOpenState(1, 2, 3);
    recover.pause();
    // Clearing is a write like any other, so a paused object leaves the old page in place.
    recover.clearOpenState();
    EXPECT_EQ(StoredOpenPage(), (QStringList { "1", "2", "3" }));
    recover.resume();
    recover.clearOpenState();
    // Cleared ids are written as the text "0" rather than deleted, unlike the empty strings left
    // by SetUp.
    EXPECT_EQ(StoredOpenPage(), (QStringList { "0", "0", "0" }));
    EXPECT_EQ(recover.getCourseId(), 0);
}

TEST_F(AppStateRecoverTest, AStoredIdThatIsNotAnIntegerReadsAsZero)
{
    // An empty value, letters, digits followed by letters, and a 20-digit number above the qint64
    // maximum of 9223372036854775807 all read as 0, so a partial parse or an overflow yields no
    // clamped or truncated id.
    for (const char *text : { "", "abc", "12abc", "99999999999999999999" }) {
        SCOPED_TRACE(text);
        Settings()->put("app_page_section_id", text);
        EXPECT_EQ(recover.getSectionId(), 0);
    }
}

TEST_F(AppStateRecoverTest, SaveUserSetsTheFlagAndClearUserRemovesOnlyTheId)
{
    // The id 9000000000 is past 32 bits, the create time is in milliseconds, and the nickname is
    // non-ASCII; all three must come back as the same text.
    User user(9000000000LL, "小明", 1700000000123LL);
    EXPECT_FALSE(recover.IsUserSaved());
    recover.SaveUser(&user);
    EXPECT_TRUE(recover.IsUserSaved());
    EXPECT_EQ(Settings()->get("user_id"), QString("9000000000"));
    EXPECT_EQ(Settings()->get("user_nickname"), QString("小明"));
    EXPECT_EQ(Settings()->get("user_create_time"), QString("1700000000123"));

    // ClearUserSaved lowers only the flag; the stored id stays.
    recover.ClearUserSaved();
    EXPECT_FALSE(recover.IsUserSaved());
    EXPECT_EQ(Settings()->get("user_id"), QString("9000000000"));

    // clearUser deletes just the id key; nickname and create time are left behind.
    recover.clearUser();
    EXPECT_EQ(Settings()->get("user_id"), QString());
    EXPECT_EQ(Settings()->get("user_nickname"), QString("小明"));
    EXPECT_EQ(Settings()->get("user_create_time"), QString("1700000000123"));
}

TEST_F(AppStateRecoverTest, SaveUserWithoutAUserWritesNothing)
{
    // A null user is logged and leaves both the flag and every user key untouched.
    test::LogCapture log;
    recover.SaveUser(nullptr);
    EXPECT_FALSE(recover.IsUserSaved());
    EXPECT_EQ(Settings()->get("user_nickname"), QString());
    EXPECT_TRUE(log.contains("[AppStateRecover] SaveUser without a user"));
}

// Neither hook changes state: the object stays paused after the load-over hook, even though that
// hook's log line speaks of starting the network, and no page is written.
TEST_F(AppStateRecoverTest, LoadHooksOnlyLog)
{
    test::LogCapture log;
    recover.pause();
    recover.onAppLoadStart();
    recover.onAppLoadOver();
    EXPECT_TRUE(log.contains("[AppStateRecover] onAppLoadOver, start net"));
    EXPECT_TRUE(recover.IsPaused());
    EXPECT_EQ(StoredOpenPage(), (QStringList { "", "", "" }));
}

TEST_F(AppStateRecoverTest, EachContextGetsANewObjectAndTheOldOneIsDeleted)
{
    QQmlEngine engine;
    AppManager *app = AppManager::GetInstance();
    // Without an engine of its own the manager sets no context property;
    // this test publishes the object on a plain engine and reads it in QML.
    app->SetEngine(nullptr);
    // With no engine set, this builds the object without publishing it, so the test publishes it
    // itself below.
    app->CreateAppStateRecover();
    QPointer<AppStateRecover> first = app->GetAppStateRecover();
    ASSERT_NE(first, nullptr);
    first->SaveOpenState(4, 2, (qint64(1) << 33));
    engine.rootContext()->setContextProperty("AppStateRecover", first);
    QQmlComponent component(&engine);
    // The QML binding calls the getter directly, so it must be callable from QML and its 64-bit
    // result must arrive through a var property unchanged: 2^33 = 8589934592.
    component.setData("import QtQml 2.15\nQtObject { property var id: "
                      "AppStateRecover.getSectionId() }",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(object->property("id").toLongLong(), qint64(1) << 33);

    // A second call replaces the object; the old one is gone only once deferred deletes are run,
    // and the new one reads the same stored 2^33.
    app->CreateAppStateRecover();
    EXPECT_NE(app->GetAppStateRecover(), first.data());
    RunDeferredDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(app->GetAppStateRecover()->getSectionId(), qint64(1) << 33);
}

// --- The user's counts ------------------------------------------------------

class UserCountsTest : public ::testing::Test
{
protected:
    // The counts are read through the singleton's course manager, so this fixture installs its
    // own. TearDown removes it before the member is destroyed, so that later tests cannot reach
    // it.
    void SetUp() override { app->SetCourseManager(&manager); }
    void TearDown() override { app->SetCourseManager(nullptr); }

    Section *AddPage(Chapter *chapter, const QString &content)
    {
        Section *page = chapter->AddSection("page");
        page->SetContent(content);
        EXPECT_TRUE(page->Save(true));
        return page;
    }

    // Made first: the manager fills the store context when it is made, and
    // the test database takes the context over afterwards.
    AppManager *app = AppManager::GetInstance();
    test::ModelTestDb db;
    CourseManager manager;
    // The user's own id plays no part; its counts follow whatever manager the singleton holds.
    User user { 0, "Guest" };
};

// words is 64-bit because the sum of page lengths can pass the int range.
struct Counts
{
    int courses;
    int chapters;
    int sections;
    qint64 words;
};

// Through the properties, as the screens read them.
Counts Read(const User &user)
{
    return { user.property("courseCount").toInt(), user.property("chapterCount").toInt(),
        user.property("sectionCount").toInt(), user.property("wordCount").toLongLong() };
}

// Besides the four properties, the plain section getter is checked to agree with its property.
void ExpectCounts(const User &user, Counts expected)
{
    const Counts counts = Read(user);
    EXPECT_EQ(counts.courses, expected.courses);
    EXPECT_EQ(counts.chapters, expected.chapters);
    EXPECT_EQ(counts.sections, expected.sections);
    EXPECT_EQ(counts.words, expected.words);
    EXPECT_EQ(user.getSectionCount(), expected.sections);
}

TEST_F(UserCountsTest, AllZeroWithoutPagesAndWithoutAModel)
{
    ExpectCounts(user, { 0, 0, 0, 0 });
    AppManager::GetInstance()->SetCourseManager(nullptr);
    // With no manager installed every count falls back to zero.
    ExpectCounts(user, { 0, 0, 0, 0 });
}

TEST_F(UserCountsTest, CountListedNotebooksAndUtf16UnitsAndFollowTheModel)
{
    Course *first = manager.AddCourse("first");
    Chapter *a = first->AddChapter("a");
    AddPage(a, "hello");
    AddPage(a, "中文😀"); // 2 + a surrogate pair
    first->AddChapter("empty");
    Course *second = manager.AddCourse("second");
    AddPage(second->AddChapter("b"), "");
    // Neither the hidden notebook nor a deleted one counts.
    Course *hidden = manager.AddCourse("__Hidden", -1);
    AddPage(hidden->AddChapter("configs"), "{}");
    Course *gone = manager.AddCourse("gone");
    AddPage(gone->AddChapter("c"), "not counted");
    manager.DeleteCourse(gone->GetId());

    // Courses: first and second, 2. Chapters: a, empty and b, 3. Pages: "hello", "中文😀" and "", 3.
    // Units: 5 + (1 + 1 + 2) + 0 = 9.
    ExpectCounts(user, { 2, 3, 3, 9 });

    AddPage(a, "xy");
    // The counts follow the model with no refresh step: one more page and 2 more units give 4 and
    // 11.
    ExpectCounts(user, { 2, 3, 4, 11 });
    a->DeleteSection(a->GetSections(true).front()->GetId());
    EXPECT_EQ(user.getSectionCount(), 3);
}

TEST_F(UserCountsTest, CharacterSumGoesBeyond32Bits)
{
    // 128 × 2^24 = 2^31, so one page more gives 2^31 + 2^24 = 2164260864 units, above the int
    // maximum of 2147483647.
    Chapter *chapter = manager.AddCourse("big")->AddChapter("big");
    // One 16 Mi-unit text shared by every page: 129 of them hold 2^31 + 2^24
    // units without using more memory.
    const QString text(1 << 24, QChar('x'));
    const int pages = 129;
    for (int i = 0; i < pages; ++i)
        chapter->AddSectionToList(new Section(1000 + i, chapter->GetId(), "p", text));
    const qint64 expected = qint64(pages) << 24;
    // Guards the test itself: if the numbers were ever made smaller, it would fail here rather
    // than pass without crossing 32 bits.
    ASSERT_GT(expected, qint64(std::numeric_limits<int>::max()));
    ExpectCounts(user, { 1, 1, pages, expected });
}

TEST(User, PropertiesAndTheLogLineOfItsEnd)
{
    test::LogCapture log;
    {
        // The inner block ends the user's life, so its destructor's log line can be checked after
        // it.
        User user(42, "nick", 1234);
        user.setProperty("head", "https://example.invalid/h.png");
        EXPECT_EQ(user.property("id").toLongLong(), 42);
        EXPECT_EQ(user.property("nickname").toString(), QString("nick"));
        EXPECT_EQ(user.head(), QString("https://example.invalid/h.png"));
        EXPECT_EQ(user.property("create_time").toLongLong(), 1234);
    }
    EXPECT_TRUE(log.contains("user destroyed 42"));
}

TEST(User, SetUserSchedulesThePreviousOneForDeletion)
{
    AppManager *app = AppManager::GetInstance();
    QPointer<User> guest = new User(0, "Guest");
    app->SetUser(guest);
    EXPECT_EQ(app->GetUser(), guest.data());
    // The manager keeps ownership on the C++ side, so the QML engine never frees a user the
    // manager still points to.
    EXPECT_EQ(QQmlEngine::objectOwnership(guest), QQmlEngine::CppOwnership);
    // Setting the current user again must not schedule it for deletion, as the flush below
    // confirms.
    app->SetUser(guest); // the same user again stays
    RunDeferredDeletes();
    ASSERT_FALSE(guest.isNull());

    // Replacing the user hands the previous one to deferred deletion; it is gone once deferred
    // deletes are run.
    app->SetUser(new User(7, "account"));
    EXPECT_EQ(app->GetUser()->id(), 7);
    RunDeferredDeletes();
    EXPECT_TRUE(guest.isNull());
}

TEST(UserExt, EmptyOnFirstUseAndReplacedByTheProfile)
{
    AppManager *app = AppManager::GetInstance();
    // Made on first use and returned unchanged on later calls; every string property starts empty
    // and both numbers start at 0.
    QPointer<UserExt> empty = app->GetUserExt();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(app->GetUserExt(), empty.data());
    for (const char *name : { "real_name", "sig", "head_image", "phone", "extra" })
        EXPECT_EQ(empty->property(name).toString(), QString()) << name;
    EXPECT_EQ(empty->property("sex").toInt(), 0);
    EXPECT_EQ(empty->property("age").toInt(), 0);

    auto *profile = new UserExt;
    const std::pair<const char *, QVariant> values[]
        = { { "real_name", "王五" }, { "sex", 1 }, { "age", 30 }, { "sig", "签名" },
              { "head_image", "h.png" }, { "phone", "13800000000" }, { "extra", "x" } };
    for (const auto &[name, value] : values)
        ASSERT_TRUE(profile->setProperty(name, value)) << name;
    app->SetUserExt(profile);
    EXPECT_EQ(app->GetUserExt(), profile);
    EXPECT_EQ(QQmlEngine::objectOwnership(profile), QQmlEngine::CppOwnership);
    for (const auto &[name, value] : values)
        EXPECT_EQ(profile->property(name), value) << name;
    EXPECT_EQ(profile->real_name(), QString("王五"));
    EXPECT_EQ(profile->age(), 30);
    // Replacing the profile disposes of the empty one made on first use, once deferred deletes are
    // run.
    RunDeferredDeletes();
    EXPECT_TRUE(empty.isNull());
}

// --- Device notices -----------------------------------------------------------

// The sync client's part: every new-device notice goes to a watcher.
class DeviceNoticeSink : public test::RecordingSink
{
public:
    // Holds the watcher without owning it; in the fixture the watcher is declared first, so it
    // outlives the sink.
    explicit DeviceNoticeSink(MultiDevicesWatcher *watcher)
        : watcher_(watcher)
    {
    }
    void OnNewDeviceLoginNotice(const QString &key, const QString &text) override
    {
        watcher_->OnDeviceLogin(key, text);
    }

private:
    MultiDevicesWatcher *watcher_;
};

TEST(MultiDevicesWatcher, MadeOnFirstUseAndKept)
{
    // Made on first use and the same pointer on every later call.
    MultiDevicesWatcher *watcher = AppManager::GetInstance()->GetMultiDevicesWatcher();
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(AppManager::GetInstance()->GetMultiDevicesWatcher(), watcher);
}

class MultiDevicesWatcherTest : public ::testing::Test
{
protected:
    // The notice as the server sends it, through the real term check and
    // handler.
    void Receive(const char *key, const char *text)
    {
        // The term is a 3-tuple of the notice atom, the key and the text. It must pass
        // RouteFrame's checks before HandleFrame dispatches it to the reply sink.
        const QByteArray payload = test::TermBuilder()
                                       .Tuple(3)
                                       .Atom("new_device_login_notice")
                                       .String(key)
                                       .String(text)
                                       .Payload();
        net::RoutedFrame frame;
        ASSERT_TRUE(net::RouteFrame(payload.constData(), size_t(payload.size()), &frame));
        net::HandleFrame(&frame, net::GetReplySink());
    }
    // Copies key and text pairs in the watcher's order, so whole lists can be compared at once.
    std::vector<std::pair<QString, QString>> Devices() const
    {
        std::vector<std::pair<QString, QString>> devices;
        for (const auto &record : watcher.GetDevices())
            devices.emplace_back(record.key, record.text);
        return devices;
    }

    MultiDevicesWatcher watcher;
    DeviceNoticeSink sink { &watcher };
};

TEST_F(MultiDevicesWatcherTest, LogsAndKeepsOneRecordPerDevice)
{
    test::LogCapture log;
    Receive("k1", "Phone");
    Receive("k2", "Laptop");
    // A repeated key leaves one record: the old one is removed and the new text goes last, giving
    // k2 then k1.
    Receive("k1", "Phone, again");
    EXPECT_TRUE(log.contains("[MultiDevicesWatcher] on device login: \"k1\""));
    EXPECT_TRUE(log.contains("\"Phone, again\""));
    EXPECT_EQ(Devices(),
        (std::vector<std::pair<QString, QString>> {
            { "k2", "Laptop" }, { "k1", "Phone, again" } }));
}

TEST_F(MultiDevicesWatcherTest, HostileNoticesAreDroppedBeforeTheyAreLoggedOrKept)
{
    Receive("k", "kept");
    const auto before = Devices();
    const std::string long_key(MultiDevicesWatcher::kMaxKeyLength + 1, 'k');
    const std::string long_text(MultiDevicesWatcher::kMaxTextLength + 1, 't');
    // Each case breaks one rule: an empty key, a key or text one past its limit, or a newline,
    // escape or U+2028 line separator that could split or forge a log line. Each must be logged
    // only as a drop with its reason, and leave the list unchanged.
    const struct
    {
        const char *name;
        std::string key;
        std::string text;
        const char *reason;
    } cases[] = {
        { "empty key", "", "text", "empty key" },
        { "key too long", long_key, "text", "key too long" },
        { "text too long", "k", long_text, "text too long" },
        { "forged log line", "k", "ok\n[Core] forged", "control characters" },
        { "escape sequence", "k\x1b[2J", "text", "control characters" },
        { "line separator", "k", "a\u2028b", "control characters" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        Receive(c.key.c_str(), c.text.c_str());
        EXPECT_FALSE(log.contains("on device login"));
        EXPECT_TRUE(log.contains(QString("device notice dropped: %1 key size").arg(c.reason)));
        EXPECT_EQ(Devices(), before);
    }
    // The longest accepted notice is kept.
    Receive(long_key.substr(1).c_str(), long_text.substr(1).c_str());
    EXPECT_EQ(watcher.GetDevices().back().key.size(), MultiDevicesWatcher::kMaxKeyLength);
}

TEST_F(MultiDevicesWatcherTest, KeepsAtMostTheNewestRecords)
{
    // kMaxDevices + 10 distinct keys: the oldest ten are dropped, so the front is "device-10" and
    // the back is the last key sent.
    const int total = MultiDevicesWatcher::kMaxDevices + 10;
    for (int i = 0; i < total; ++i)
        Receive(QByteArray("device-" + QByteArray::number(i)).constData(), "text");
    const auto &devices = watcher.GetDevices();
    ASSERT_EQ(int(devices.size()), MultiDevicesWatcher::kMaxDevices);
    EXPECT_EQ(
        devices.front().key, QString("device-%1").arg(total - MultiDevicesWatcher::kMaxDevices));
    EXPECT_EQ(devices.back().key, QString("device-%1").arg(total - 1));
}

} // namespace
} // namespace pennaro
