// GoogleTest main that runs the tests inside a QApplication, so that code under
// test can use the event loop, fonts and text documents. Logic tests get the
// offscreen platform from ctest; GUI tests get the test command's Xvfb display.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
