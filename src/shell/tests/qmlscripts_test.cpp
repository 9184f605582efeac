// The screens' script libraries in a real QML engine, loaded from the
// embedded tree as the screens load them.
#include <QDateTime>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "logcapture.h"

namespace {

// A root object importing the library as `Lib`; `body` adds its members.
std::unique_ptr<QObject> Load(QQmlEngine *engine, const char *library, const QByteArray &body)
{
    // The source imports the library under the name Lib and wraps body in an Item, and the
    // component gets a qrc URL. On failure the error text goes into the test log and a null object
    // is returned, so the caller's ASSERT_TRUE stops the test.
    QQmlComponent component(engine);
    component.setData("import QtQuick 2.15\nimport \"qrc:/qml/js/" + QByteArray(library)
            + "\" as Lib\nItem {\n" + body + "\n}",
        QUrl("qrc:/qml/test.qml"));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

// QML functions take and return var, so both the argument and the result pass as QVariant. An
// invalid argument means the call is made with no argument at all. ok is false when no function of
// that name and arity exists.
QVariant Call(QObject *object, const char *function, const QVariant &argument = QVariant())
{
    QVariant result;
    const bool ok = argument.isValid()
        ? QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument))
        : QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result));
    EXPECT_TRUE(ok) << function;
    return result;
}

// Both callbacks count their call before they throw. The repeating one stops its own timer on the
// third call and still throws then.
constexpr const char *kTimerScreen = R"(
    id: screen
    property int calls: 0
    property var timer: null
    function startTimeout(delay) {
        timer = Lib.timeout(screen, delay, function(t) { calls += 1; throw new Error("boom") })
        return timer.running
    }
    function startRepeat(interval) {
        timer = Lib.repeat(screen, interval, function(t) {
            calls += 1
            if (calls === 3)
                t.stop()
            throw new Error("again")
        })
        return timer.running
    }
    function running() { return timer.running }
    function now() { return [Lib.getTime(), Lib.getTimeSec()] }
)";

TEST(BaseTimer, AThrowingTimeoutIsLoggedAndStops)
{
    pennaro::test::LogCapture log;
    QQmlEngine engine;
    auto screen = Load(&engine, "basetimer.js", kTimerScreen);
    ASSERT_TRUE(screen);
    EXPECT_EQ(log.count("[basetimer.js] loaded."), 1);
    // Expects the timer to be running right after it is made with a 20 ms delay.
    EXPECT_TRUE(Call(screen.get(), "startTimeout", 20).toBool());
    ASSERT_TRUE(log.waitFor("timer exception:"));
    EXPECT_TRUE(log.contains("boom"));
    EXPECT_FALSE(Call(screen.get(), "running").toBool());
    // The extra 100 ms shows that a thrown exception does not make the timeout fire again.
    QTest::qWait(100);
    EXPECT_EQ(screen->property("calls").toInt(), 1);
}

TEST(BaseTimer, ARepeatGoesOnAfterAnExceptionUntilItsCallbackStopsIt)
{
    pennaro::test::LogCapture log;
    QQmlEngine engine;
    auto screen = Load(&engine, "basetimer.js", kTimerScreen);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(Call(screen.get(), "startRepeat", 10).toBool());
    // Polls for up to 5 s. Three logged exceptions follow, because the stopping call also throws.
    QTRY_COMPARE_WITH_TIMEOUT(screen->property("calls").toInt(), 3, 5000);
    EXPECT_FALSE(Call(screen.get(), "running").toBool());
    EXPECT_EQ(log.count("timer repeat exception:"), 3);
    QTest::qWait(100);
    // After 100 more ms the count is still 3, so the stop from inside the callback held.
    EXPECT_EQ(screen->property("calls").toInt(), 3);
}

TEST(BaseTimer, ClockReadsMillisecondsAndWholeSeconds)
{
    QQmlEngine engine;
    auto screen = Load(&engine, "basetimer.js", kTimerScreen);
    ASSERT_TRUE(screen);
    // The two clock reads bracket the call, so the script's milliseconds must fall between them.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QVariantList now = Call(screen.get(), "now").toList();
    ASSERT_EQ(now.size(), 2);
    const qint64 ms = now[0].toLongLong();
    EXPECT_GE(ms, before);
    EXPECT_LE(ms, QDateTime::currentMSecsSinceEpoch());
    // Whole seconds are the integer part of ms / 1000, for example 1700000000999 gives 1700000000.
    EXPECT_EQ(now[1].toLongLong(), ms / 1000);
}

TEST(TimeUtil, FormatsInLocalTime)
{
    // A zone ahead of UTC, where these instants fall on another day.
    setenv("TZ", "Asia/Shanghai", 1);
    // tzset makes the C library take up the new TZ before the engine formats any time.
    tzset();
    QQmlEngine engine;
    auto screen = Load(&engine, "timeutil.js",
        "function all(ms) { return [Lib.getDateTimeStr(ms), Lib.getDateStr(ms), Lib.getDateStrShort(ms)] }");
    ASSERT_TRUE(screen);
    const struct {
        qint64 ms;
        QStringList texts;
    } cases[] = {
        { 0, { "1970-01-01 08:00:00", "1970-01-01", "70/01/01" } },
        { 1700000000000, { "2023-11-15 06:13:20", "2023-11-15", "23/11/15" } },
        { 1704038399999, { "2023-12-31 23:59:59", "2023-12-31", "23/12/31" } },
        { 1704038400000, { "2024-01-01 00:00:00", "2024-01-01", "24/01/01" } },
    };
    // The three texts are joined with " | ", so one failure shows all three formats of a case.
    for (const auto &c : cases)
        EXPECT_EQ(Call(screen.get(), "all", c.ms).toStringList().join(" | ").toStdString(),
            c.texts.join(" | ").toStdString());
    // Clears TZ again so that later tests use the machine's own zone.
    unsetenv("TZ");
    tzset();
}

TEST(PlatformUtils, ThisIsNotMacOs)
{
    QQmlEngine engine;
    auto screen = Load(&engine, "platformutils.js",
        "function answers() { return [Lib.isOSX(), Lib.isOSXRetina({ devicePixelRatio: 2 })] }");
    ASSERT_TRUE(screen);
    EXPECT_EQ(Call(screen.get(), "answers").toList(), QVariantList({ false, false }));
}

TEST(UiHelper, AcceptMessageCallsNothing)
{
    QQmlEngine engine;
    auto screen = Load(&engine, "uihelper.js",
        "property bool accepted: false\n"
        "function ask() { Lib.showAcceptMessage(\"t\", \"x\", function() { accepted = true }); return 0 }");
    ASSERT_TRUE(screen);
    Call(screen.get(), "ask");
    // The wait runs pending events, so a callback queued by the message would already have set
    // accepted.
    QTest::qWait(20);
    EXPECT_FALSE(screen->property("accepted").toBool());
}

} // namespace
