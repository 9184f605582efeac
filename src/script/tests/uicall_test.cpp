// Waiting calls of real extensions on the extension thread, through the
// application object's queue and the script system's completion queue.
#include "scriptfixture.h"

#include <gtest/gtest.h>

namespace silk::test {
namespace {

class UiCall : public ScriptFixture
{
protected:
    void TearDown() override
    {
        SetUiEchoHook({});
        ScriptFixture::TearDown();
    }
};

TEST_F(UiCall, CoroutinesAreResumedWithTheirOwnAnswers)
{
    WriteExtension(Base("a"), "echo", R"(
        function activate()
          for _, v in ipairs({ 'a', 'b', 'c' }) do
            coroutine.wrap(function()
              local first = t.ui_echo(v)
              t.report('echo', first .. t.ui_echo(v .. '2'))
            end)()
          end
          t.report('activated', coroutine.isyieldable())
        end
    )");
    Start({ Base("a") });
    ASSERT_TRUE(WaitForReports("echo", 3));
    QStringList answers = ScriptRecorder::Get().values("echo");
    answers.sort();
    EXPECT_EQ(answers, (QStringList { "aa2", "bb2", "cc2" }));
}

TEST_F(UiCall, AnAnswerArrivingAfterAReloadIsDropped)
{
    WriteExtension(Base("a"), "echo", R"(
        function activate()
          coroutine.wrap(function() t.report('resumed', t.ui_echo('x')) end)()
        end
    )");
    int hooked = 0;
    SetUiEchoHook([this, &hooked] {
        // The first answer is held back until the reload has replaced its
        // extension.
        if (hooked++ > 0)
            return;
        system_->reload();
        ASSERT_TRUE(WaitForReload());
    });
    Start({ Base("a") });
    const qint64 first = IdOf("echo");
    ASSERT_TRUE(WaitForReports("resumed", 1));
    const qint64 second = IdOf("echo");
    EXPECT_NE(first, second);
    EXPECT_TRUE(log_->waitFor(QStringLiteral("completion dropped: extension %1 is gone").arg(first)));
    EXPECT_EQ(ScriptRecorder::Get().values("resumed", first), QStringList());
    EXPECT_EQ(ScriptRecorder::Get().values("resumed", second), QStringList { "x" });
}

} // namespace
} // namespace silk::test
