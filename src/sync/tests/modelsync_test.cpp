// The model's records reach the sync client through the sender the
// application installs: each record's Sync produces the same res_update frame
// as the sync client's own record with those fields.
#include <gtest/gtest.h>

#include "capturedframes.h"
#include "core/processhooks.h"
#include "course/chapter.h"
#include "course/course.h"
#include "course/resupdate.h"
#include "course/section.h"
#include "net/netmessages.h"

namespace pennaro {
namespace {

// Installs the sync client as the model's sender while it lives.
struct SyncClientSender
{
    SyncClientSender()
        : previous(SetResUpdateSender([](ResUpdate record) { net::SendResUpdate(record); }))
    {
    }
    ~SyncClientSender() { SetResUpdateSender(std::move(previous)); }
    ResUpdateSender previous;
};

TEST(ModelSync, RecordsGoOutAsTheSyncClientEncodesThem)
{
    SetGuestSession(false);
    SyncClientSender sender;
    test::CapturedFrames frames;

    Course course(12, "a");
    course.SetCreateTime(1000);
    course.SetModifyTime(2000);
    Chapter chapter(21, 12, QString::fromUtf8("章"));
    chapter.SetSortId(3);
    chapter.SetStatus(1);
    Section page((qint64(1) << 33) + 31, 21, "p", "# hi");
    page.SetSortId(-4);
    page.SetModifyTime(qint64(1) << 41);

    course.Sync();
    chapter.Sync();
    page.Sync();
    net::SendResUpdate(net::CourseRecord { 12, "a", 1000, 2000, 0, 0 });
    net::SendResUpdate(net::ChapterRecord { 21, 12, QString::fromUtf8("章"), 3, 0, 0, 0, 1 });
    net::SendResUpdate(net::SectionRecord { (qint64(1) << 33) + 31, 21, "p",
        QByteArray("# hi").toBase64(), -4, 0, qint64(1) << 41, 0, 0 });
    frames.Flush();

    ASSERT_EQ(frames.size(), 6u);
    const QByteArray from_model[] = { frames.Take(), frames.Take(), frames.Take() };
    for (const QByteArray &frame : from_model) {
        EXPECT_FALSE(frame.isEmpty());
        EXPECT_EQ(frames.Take().toHex().toStdString(), frame.toHex().toStdString());
    }
}

TEST(ModelSync, GuestAndOversizedPagesSendNothing)
{
    SyncClientSender sender;
    test::CapturedFrames frames;
    SetGuestSession(true);
    Course(1, "guest").Sync();
    SetGuestSession(false);
    Section(2, 1, "big", QString(786433, 'x')).Sync();
    Section(3, 1, "fits", QString(786432, 'x')).Sync();
    frames.Flush();
    EXPECT_EQ(frames.size(), 1u);
}

} // namespace
} // namespace pennaro
