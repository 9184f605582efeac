// The notifier seam: one box at a time, equal notices merged, closes that
// are late or repeated change nothing, no presenter means only a log line.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "logcapture.h"
#include "notifier.h"

namespace pennaro {
namespace {

// Records each box it is asked to show, with the callback that closes it.
struct RecordingPresenter
{
    RecordingPresenter()
    {
        SetNoticePresenter([this](const Notice &notice, std::function<void()> closed) {
            shown.push_back(notice);
            close.push_back(std::move(closed));
        });
    }
    ~RecordingPresenter()
    {
        SetNoticePresenter(nullptr);
        // Leaves no box open for the next case.
        for (auto &c : close)
            c();
    }

    std::vector<Notice> shown;
    std::vector<std::function<void()>> close;
};

TEST(Notifier, OneBoxAtATimeInTheOrderRaised)
{
    RecordingPresenter boxes;
    Notify({ "title", "a" });
    Notify({ "title", "b" });
    Notify({ "title", "c" });
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "a");
    EXPECT_EQ(WaitingNoticeCount(), 2);

    boxes.close[0]();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "b");
    boxes.close[1]();
    boxes.close[2]();
    EXPECT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(WaitingNoticeCount(), 0);
}

TEST(Notifier, EqualNoticesAreMergedWithTheShownAndTheWaitingOnes)
{
    RecordingPresenter boxes;
    const Notice a { "title", "a" };
    const Notice b { "title", "b" };
    for (int i = 0; i < 1000; ++i) {
        Notify(a);
        Notify(b);
    }
    // The same text under another title is another box.
    Notify({ "other", "a" });
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(WaitingNoticeCount(), 2);
    boxes.close[0]();
    boxes.close[1]();
    boxes.close[2]();
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[2], (Notice { "other", "a" }));
    // Closed: the same notice is shown again when raised again.
    Notify(a);
    EXPECT_EQ(boxes.shown.size(), 4u);
}

TEST(Notifier, ALateOrRepeatedCloseChangesNothing)
{
    RecordingPresenter boxes;
    Notify({ "title", "a" });
    boxes.close[0]();
    Notify({ "title", "b" });
    Notify({ "title", "c" });
    // The first box's close again: "b" stays the one shown.
    boxes.close[0]();
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(WaitingNoticeCount(), 1);
}

TEST(Notifier, WithoutAPresenterANoticeIsOnlyLogged)
{
    test::LogCapture log;
    Notify({ "title", "nobody sees this" });
    EXPECT_TRUE(log.contains("nobody sees this"));
    EXPECT_EQ(WaitingNoticeCount(), 0);
    RecordingPresenter boxes;
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(Notifier, AQuestionGoesToTheAskerAndIsCancelledWithoutOne)
{
    test::LogCapture log;
    std::vector<std::optional<QString>> answers;
    const TextAnswer record = [&](const std::optional<QString> &text) { answers.push_back(text); };
    AskText({ "Rename", "New name", "private page name" }, record);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].has_value());
    // The field's text is the user's: never logged.
    EXPECT_FALSE(log.contains("private page name"));

    std::vector<TextQuestion> asked;
    TextAnswer later;
    SetTextAsker([&](const TextQuestion &question, TextAnswer answer) {
        asked.push_back(question);
        later = std::move(answer);
    });
    AskText({ "Rename", "New name", "old" }, record);
    SetTextAsker(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].label, "New name");
    EXPECT_EQ(asked[0].text, "old");
    EXPECT_EQ(answers.size(), 1u) << "not answered yet";
    later(QString("new"));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1], std::optional<QString>("new"));
}

TEST(Notifier, ConfirmationsAreAnsweredFalseWithoutAnAskerAndAsTheAskerSaysWithOne)
{
    test::LogCapture log;
    std::vector<bool> answers;
    const ConfirmAnswer record = [&](bool ok) { answers.push_back(ok); };
    AskConfirm({ "Delete", "Delete private page name?" }, record);
    ASSERT_EQ(answers, std::vector<bool> { false });
    // The text names the user's record: never logged.
    EXPECT_FALSE(log.contains("private page name"));

    std::vector<Confirmation> asked;
    std::vector<ConfirmAnswer> later;
    SetConfirmAsker([&](const Confirmation &question, ConfirmAnswer answer) {
        asked.push_back(question);
        later.push_back(std::move(answer));
    });
    AskConfirm({ "Delete", "first?" }, record);
    AskConfirm({ "Delete", "second?" }, record);
    SetConfirmAsker(nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].text, "second?");
    EXPECT_EQ(answers.size(), 1u) << "not answered yet";
    later[1](true);
    later[0](false);
    EXPECT_EQ(answers, (std::vector<bool> { false, true, false }));
}

} // namespace
} // namespace pennaro
