// The library `qt` on a plain state: logging, files, tasks, the theme, the
// cursor and HTML conversion, with the host filled by the test.
#include "h2m/htmltomarkdown.h"
#include "logcapture.h"
#include "logfile.h"
#include "option.h"
#include "plainstate.h"
#include "qmlobject.h"
#include "scripteventcapture.h"
#include "scripthost.h"
#include "scripttestlib.h"
#include "taskmanager.h"
#include "theme/mtheme.h"
#include "uicall.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QCursor>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace silk::test {
namespace {

// TearDown clears the host and the object finder that tests set. The pump is declared after the
// state, so it is destroyed first.
class QtLibrary : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetScriptHost({});
        SetQmlObjectFinder({});
    }

    QString RunWaiting(const char *chunk) { return pump_.RunWaiting(chunk); }

    PlainScriptState state_;
    CompletionPump pump_ { state_ };
};

TEST_F(QtLibrary, PrintWritesOneFileLineAndIsNeverBroadcast)
{
    pennaro::test::ScriptEventCapture events;
    pennaro::test::LogCapture log;
    // print and debug never yield, so the chunk runs on the state directly.
    ASSERT_EQ(state_.run("qt.print('a', 1, {})\n"
                         "qt.print('{} {0}')\n"
                         "qt.debug('x {} y')"),
        "");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QByteArray file = pennaro::test::LogFileBytes();
    // The three values are joined by spaces and the table adds no text, so the line ends in a
    // space before CRLF. qt.debug puts a space after the prefix.
    EXPECT_TRUE(file.contains("[Lua]a 1 \r\n"));
    EXPECT_TRUE(file.contains("[Lua]{} {0}\r\n")); // a format string would have thrown
    EXPECT_TRUE(file.contains("[Lua] x {} y\r\n"));
    EXPECT_FALSE(log.contains("[Lua]a 1")); // not the Qt message log
    // None of the captured events is a log event that carries the text of a print.
    for (const QString &event : events.events)
        EXPECT_FALSE(event.startsWith("lua.log") && event.contains("[Lua]")) << event.toStdString();
}

TEST_F(QtLibrary, FixedAnswers)
{
    EXPECT_EQ(state_.eval("return qt.getVersion() .. ' ' .. qt.getPlatform() .. ' ' .. tostring(qt.isRelease())"),
        "1.5.3 linux true");
    // The size is scaled by fixedScale; at scale 1 both sides read "10.0".
    EXPECT_EQ(state_.eval("return qt.fontSize(10)"), QString::number(10 * MTheme::fixedScale(), 'f', 1));
}

TEST_F(QtLibrary, ValidFileNames)
{
    struct Case
    {
        const char *name;
        const char *valid;
    } cases[] = {
        { "'笔记2024'", "true" },
        { "'Notes'", "true" },
        { "'a b'", "false" },
        { "'a.b'", "false" },
        { "''", "false" },
        { "nil", "false" },
        { "'中文，'", "false" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(state_.eval(QByteArray("return qt.isValidFileName(") + c.name + ")"), c.valid) << c.name;
}

TEST_F(QtLibrary, Files)
{
    QTemporaryDir dir;
    lua_pushstring(state_.L, dir.path().toUtf8().constData());
    lua_setglobal(state_.L, "dir");
    // The parentheses keep exactly one value, so a missing file prints "nil".
    EXPECT_EQ(state_.eval("return tostring((qt.readText(dir .. '/missing.txt')))"), "nil");
    EXPECT_EQ(state_.eval("return qt.writeText(dir .. '/no/such/dir/f.txt', 'x')"), "false");
    EXPECT_EQ(state_.eval("return qt.writeText(dir .. '/f.txt', '中文\\r\\nline 2')"), "true");
    // The CRLF that was written reads back as a lone LF.
    EXPECT_EQ(state_.eval("return qt.readText(dir .. '/f.txt')"), "中文\nline 2");
    // mkdir of a/b before a exists creates nothing, and a second mkdir of a does not stop the
    // writes that follow.
    EXPECT_EQ(state_.eval("qt.mkdir(dir .. '/a/b') qt.mkdir(dir .. '/a') qt.mkdir(dir .. '/a')"
                          " return qt.writeText(dir .. '/a/g.txt', '')"),
        "true");
    EXPECT_FALSE(QFile::exists(dir.path() + "/a/b")); // its parent did not exist
}

TEST_F(QtLibrary, Tasks)
{
    TaskManager tasks;
    ScriptHost host;
    host.taskManager = [&tasks] { return &tasks; };
    SetScriptHost(std::move(host));
    // Task ids come back as integers, and each new id is larger than the one before.
    EXPECT_EQ(RunWaiting("first = qt.createTask('one', 'd1')\n"
                         "second = qt.createTask('two', 'd2')\n"
                         "return second > first and math.type(second)"),
        "integer");
    const qint64 first = state_.eval("return first").toLongLong();
    ASSERT_NE(tasks.getTask(first), nullptr);
    EXPECT_EQ(tasks.getTask(first)->name(), "one");

    pennaro::test::LogCapture log;
    lua_pushinteger(state_.L, first);
    lua_setglobal(state_.L, "id");
    // Unknown ids 999 and 998 only log a warning; Run still gives an empty text.
    ASSERT_EQ(state_.run("qt.setTaskProgress(999, .5)\n"
                         "qt.setTaskProgress(id, .5)\n"
                         "qt.setTaskName(id, 'renamed')\n"
                         "qt.setTaskDesc(id, 'desc')\n"
                         "qt.removeTask(998)"),
        "");
    // The test waits for the last warning, after which the earlier one must already be in the log.
    EXPECT_TRUE(log.waitFor("[qt_removeTask] task is null 998"));
    EXPECT_TRUE(log.contains("[qt_setTaskProgress] task is null 999"));
    EXPECT_FLOAT_EQ(tasks.getTask(first)->progress(), 0.5f);
    EXPECT_EQ(tasks.getTask(first)->name(), "renamed");
    EXPECT_EQ(tasks.getTask(first)->desc(), "desc");
    ASSERT_EQ(state_.run("qt.removeTask(id)"), "");
    // The removal shows only after events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(tasks.getTask(first), nullptr);
}

TEST_F(QtLibrary, ThemeValuesAndTheirAbsence)
{
    pennaro::test::LogCapture log;
    // With no host set, both getters give empty text and log, so the result is just the separator.
    EXPECT_EQ(RunWaiting("return qt.getThemeProperty('accent') .. '|' .. qt.getThemeName()"), "|");
    EXPECT_TRUE(log.contains("operator () get failed:accent"));
    EXPECT_TRUE(log.contains("operator () get theme name failed"));
    ASSERT_EQ(state_.run("qt.setThemeProperty('accent', 'red')"), "");
    EXPECT_TRUE(log.waitFor("operator () set failed:accent red"));

    class DarkOption : public Option
    {
    public:
        QString themeName() const override { return "dark"; }
    } option;
    QObject theme;
    theme.setProperty("size", 3);
    ScriptHost host;
    host.qmlTheme = [&theme] { return &theme; };
    host.option = [&option] { return &option; };
    // The value for themeScale is what qt.pixelRatio reports.
    host.themeScale = [] { return 1.5; };
    SetScriptHost(std::move(host));
    ASSERT_EQ(state_.run("qt.setThemeProperty('accent', 'blue')"), "");
    // The accent set through the host is read back from the theme object, next to its size
    // property of 3.
    EXPECT_EQ(RunWaiting("return qt.getThemeProperty('accent') .. qt.getThemeProperty('size') .. ' '"
                         " .. qt.getThemeName() .. ' ' .. qt.pixelRatio()"),
        "blue3 dark 1.5");
    // The names that mark an object as a script's own are refused on the
    // theme as on every other object of the program.
    for (const char *reserved : { "pennaro_made_by_extension", "unique_id" }) {
        // This builds, for example, "qt.setThemeProperty('unique_id', 7)".
        const QByteArray chunk = QString("qt.setThemeProperty('%1', 7)").arg(reserved).toUtf8();
        ASSERT_EQ(state_.run(chunk.constData()), "");
        EXPECT_TRUE(log.waitFor(QString("[setThemeProperty] refused: scripts may not set %1").arg(reserved)));
    }
    EXPECT_EQ(RunWaiting("return qt.getThemeProperty('accent')"), "blue");
    // isValid false means the refused names were never created on the theme.
    EXPECT_FALSE(theme.property("pennaro_made_by_extension").isValid());
    EXPECT_FALSE(theme.property("unique_id").isValid());
}

TEST_F(QtLibrary, MousePosition)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nItem { x: 10; y: 20; width: 50; height: 50 }", QUrl());
    std::unique_ptr<QObject> item(component.create());
    ASSERT_TRUE(item) << component.errorString().toStdString();
    // Only lookup by name is given, and only "box" is found.
    SetQmlObjectFinder({ [&item](const QString &name) { return name == "box" ? item.get() : nullptr; }, {} });
    // The platform may ignore setPos, so the expected values use the position read back.
    QCursor::setPos(110, 220);
    const QPoint global = QCursor::pos();
    // An unknown name gives false plus the global position.
    EXPECT_EQ(RunWaiting("return table.concat({ tostring(select(1, qt.getMousePosition('nothing'))),"
                         " select(2, qt.getMousePosition('nothing')) }, ' ')"),
        QString("false %1 %2").arg(global.x()).arg(global.y()));
    // For the box, the position is offset by the item's x of 10 and y of 20.
    EXPECT_EQ(RunWaiting("local found, x, y = qt.getMousePosition('box')"
                         " return tostring(found) .. ' ' .. x .. ' ' .. y"),
        QString("true %1 %2").arg(global.x() - 10).arg(global.y() - 20));
}

// The chooser runs modal; a timer plays the user, who moves to a directory
// and cancels.
TEST_F(QtLibrary, ReadDirPathAnswersTheChoosersDirectoryAlsoWhenCancelled)
{
    QTemporaryDir dir;
    ScriptHost host;
    host.chooseDirectory = [] { return RunDirectoryChooser(false); };
    SetScriptHost(std::move(host));
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&dir] {
        // The timer fires every 20 ms and acts only once the chooser is the active modal widget.
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            dialog->setDirectory(dir.path());
            dialog->reject();
        }
    });
    user.start(20);
    EXPECT_EQ(RunWaiting("return qt.readDirPath()"), QDir(dir.path()).absolutePath());
}

// Exported pages, with CJK and emoji put into their text.
std::vector<QString> ExportedPages()
{
    std::vector<QString> pages;
    for (const char *name : { "export-block-everything.html", "export-block-tables.html",
             "export-mix-lists-in-quotes-in-lists.html", "export-span-formulas.html" }) {
        QFile file(QStringLiteral(PENNARO_HTML_CORPUS "/") + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        // The remaining bytes are read as UTF-8.
        QString html = QString::fromUtf8(file.readAll().mid(1)); // the first byte picks the fuzz mode
        html.replace("Paragraph", "段落😀 Paragraph").replace("list<", "列表🎉list<").replace("quote<", "引用 quote<");
        pages.push_back(html);
    }
    return pages;
}

TEST_F(QtLibrary, Html2MarkdownGivesWhatTheConverterGives)
{
    for (const QString &html : ExportedPages()) {
        // Each page goes in as UTF-8 and must match the C++ converter's output exactly.
        lua_pushstring(state_.L, html.toUtf8().constData());
        lua_setglobal(state_.L, "html");
        EXPECT_EQ(state_.eval("return qt.html2markdown(html)"), htmlFragmentToMarkdown(html));
    }
}

TEST_F(QtLibrary, Html2MarkdownBoundsHostileInput)
{
    // 20000 nested divs must still convert, keeping the character in the middle.
    ASSERT_EQ(state_.run("nested = string.rep('<div>', 20000) .. '深' .. string.rep('</div>', 20000)"), "");
    EXPECT_EQ(state_.eval("local md = qt.html2markdown(nested) return type(md) .. tostring(md:find('深') ~= nil)"),
        "stringtrue");
    pennaro::test::LogCapture log;
    // 600000 copies of an 8-byte paragraph make 4,800,000 bytes; the call logs a refusal and
    // returns no value.
    EXPECT_EQ(state_.eval("return select('#', qt.html2markdown(string.rep('<p>x</p>', 600000)))"), "0");
    EXPECT_TRUE(log.contains("refused"));
}

} // namespace
} // namespace silk::test
