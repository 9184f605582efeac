// The library `bh` on a stand-in of the quick-input panel: the two objects
// with the names and properties the panel has.
#include "logcapture.h"
#include "plainstate.h"
#include "qmlscene.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace silk::test {
namespace {

class Bh : public ::testing::Test
{
protected:
    // Declared before panel_, so the engine exists when the panel loads and is destroyed after it.
    QQmlEngine engine_;
    std::unique_ptr<QObject> panel_ = QmlTestScene::Load(&engine_, "quick_input_standin.qml");
    PlainScriptState state_;
};

TEST_F(Bh, SetCompleteWritesBothTextsAndClearsThem)
{
    ASSERT_TRUE(panel_);
    // The scene makes the panel's objects reachable by name. HarmlessWithoutAnEngine builds no
    // scene and sees nothing change.
    QmlTestScene scene(&engine_, panel_.get());
    QObject *input = scene.find("input_blackhole");
    ASSERT_EQ(state_.run("bh.setComplete('中文 completion', 'its description')"), "");
    // The bh calls take effect through posted work, so properties are read only after
    // processEvents.
    QCoreApplication::processEvents();
    EXPECT_EQ(input->property("completeText").toString(), QString("中文 completion"));
    EXPECT_EQ(input->property("completeDescText").toString(), QString("its description"));
    ASSERT_EQ(state_.run("bh.setComplete('', '')"), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(input->property("completeText").toString(), QString());
    EXPECT_EQ(input->property("completeDescText").toString(), QString());
    // Missing texts read as empty.
    ASSERT_EQ(state_.run("bh.setComplete('x', 'y') bh.setComplete()"), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(input->property("completeText").toString(), QString());
}

TEST_F(Bh, ShowThenHideLeavesThePanelHidden)
{
    ASSERT_TRUE(panel_);
    QmlTestScene scene(&engine_, panel_.get());
    QObject *loader = scene.find("black_hole_view_loader");
    ASSERT_EQ(state_.run("bh.show()"), "");
    QCoreApplication::processEvents();
    EXPECT_TRUE(loader->property("visible").toBool());
    // Both calls run in one chunk, and the later hide decides the final visibility.
    ASSERT_EQ(state_.run("bh.show() bh.hide()"), "");
    QCoreApplication::processEvents();
    EXPECT_FALSE(loader->property("visible").toBool());
}

// Before the main window exists nothing is found: nothing happens, and
// nothing is logged.
TEST_F(Bh, HarmlessWithoutAnEngine)
{
    ASSERT_TRUE(panel_);
    pennaro::test::LogCapture log;
    EXPECT_EQ(state_.run("bh.setComplete('a', 'b') bh.show() bh.hide()"), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(log.lines(), QStringList());
    // completeText keeps the 'old' value it had before the script ran.
    EXPECT_EQ(panel_->findChild<QObject *>("input_blackhole")->property("completeText").toString(), QString("old"));
}

} // namespace
} // namespace silk::test
