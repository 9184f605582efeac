// Finding extensions on disk and loading them: bases, duplicates, module
// search, the globals and the load messages.
#include "pathhelper.h"
#include "scriptfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace silk::test {
namespace {

using Discovery = ScriptFixture;

// Restores the working directory a test moved away from.
struct WorkingDirectory
{
    // The previous directory is read before switching, so the destructor can put back the
    // directory that was current before this object existed, whatever the test does in between.
    explicit WorkingDirectory(const QString &dir)
        : previous(QDir::currentPath())
    {
        QDir::setCurrent(dir);
    }
    ~WorkingDirectory() { QDir::setCurrent(previous); }
    const QString previous;
};

// The parent directories are made first because opening a QFile for writing does not create them.
// WriteOnly truncates a file that already exists. ASSERT_TRUE in this void helper returns only
// from the helper, not from the calling test.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The same echo fixture is placed in the working directory and in the user data location, and the
// working directory is entered before the system is built. If the system took its bases from the
// working directory, the cwd copy would load or at least be logged.
TEST_F(Discovery, UserDataDirectoryIsABaseAndTheWorkingDirectoryNever)
{
    const QString cwd = Base("cwd");
    CopyFixture("echo", cwd, "from-cwd");
    const QString userData = PathHelper::GetAppDataLocation();
    CopyFixture("echo", userData, "from-user");
    WorkingDirectory inCwd(cwd);

    // The system is built here rather than through Start, and setBases is never called. The base
    // list checked below is therefore the one the system assembles by itself.
    system_ = std::make_unique<ScriptSystem>();
    system_->addLibrary(TestLibrary());
    // This is checked before init, and against the cleaned form of the path, so a trailing slash
    // or ".." in the fixture's path cannot hide a match.
    EXPECT_FALSE(system_->bases().contains(QDir::cleanPath(cwd)));
    system_->init();

    // Exactly one extension means only the user-data copy was found. Its path is the base followed
    // by "/extensions/<name>".
    ASSERT_EQ(system_->extensions().size(), 1);
    EXPECT_EQ(system_->extensions().first()->getPath(), userData + "/extensions/from-user");
    ASSERT_TRUE(WaitForReports("activated", 1));
    EXPECT_FALSE(log_->contains("from-cwd"));
}

TEST_F(Discovery, ADirectoryWithoutPackageLuaIsSkippedSilently)
{
    // The bare directory is written with its last argument false. Its script would report "loaded"
    // if it ran. The echo copy gives the test an activation to wait for.
    const QString base = Base("base");
    const QString bare = WriteExtension(base, "bare", "t.report('loaded', 1)", false);
    CopyFixture("echo", base);
    Start({ base });

    // Waiting for echo's activation shows the scan has finished. The empty "loaded" list and the
    // log without the bare path therefore mean the bare directory was passed over without a
    // message, not that it was not reached yet.
    ASSERT_TRUE(WaitForReports("activated", 1));
    EXPECT_EQ(system_->extensions().size(), 1);
    EXPECT_TRUE(ScriptRecorder::Get().values("loaded").isEmpty());
    EXPECT_FALSE(log_->contains(bare)) << log_->lines().join('\n').toStdString();
}

TEST_F(Discovery, ADuplicateNameLoadsOnce)
{
    const QString first = Base("a");
    const QString second = Base("b");
    CopyFixture("echo", first, "same");
    // Both bases hold an extension named "same". Base a is listed first, so its copy wins and b's
    // copy is the one reported.
    const QString duplicate = CopyFixture("echo", second, "same");
    // One base given three ways is scanned once.
    Start({ first, first + "/", second + "/../a", second });

    // first, first + "/" and second + "/../a" all clean to the same path, so only a and b are
    // scanned, in that order. Because no "duplicated path" line is logged, repeated spellings are
    // merged before scanning rather than being rejected as extensions.
    ASSERT_EQ(system_->extensions().size(), 1);
    EXPECT_EQ(system_->extensions().first()->getPath(), first + "/extensions/same");
    // The duplicate is logged once, naming the losing copy's src/extension.lua.
    EXPECT_EQ(log_->count("[ScriptSystem]extention duplicated name: " + duplicate
                  + "/src/extension.lua"),
        1);
    EXPECT_FALSE(log_->contains("duplicated path"));
    ASSERT_TRUE(WaitForReports("activated", 1));
}

TEST_F(Discovery, RequireFindsTheExtensionsSourceDirectoryNotTheWorkingDirectory)
{
    const QString cwd = Base("cwd");
    // The working directory gets its own helper.lua and a module that exists only there. Requiring
    // either from the working directory would change the "helper" and "cwdonly" reports.
    WriteFile(cwd + "/helper.lua", "return { where = 'cwd' }");
    WriteFile(cwd + "/cwdonly.lua", "return {}");
    const QString base = Base("base");
    const QString dir = CopyFixture("modules", base);
    WorkingDirectory inCwd(cwd);
    Start({ base });

    ASSERT_TRUE(WaitForReports("done", 1));
    // The modules fixture reports "src" when its own helper is found, and "false" when the
    // cwd-only module cannot be required.
    EXPECT_EQ(ScriptRecorder::Get().values("helper"), QStringList { "src" });
    EXPECT_EQ(ScriptRecorder::Get().values("cwdonly"), QStringList { "false" });
    const QString path = ScriptRecorder::Get().values("path").value(0);
    // The extension's src pattern is the last entry of package.path, after a ";".
    EXPECT_TRUE(path.endsWith(";" + dir + "/src/?.lua")) << path.toStdString();
    // Every entry of package.path and package.cpath must start with "/". No relative entry such as
    // "./?.lua" can then resolve against the working directory.
    for (const char *key : { "path", "cpath" }) {
        for (const QString &entry : ScriptRecorder::Get().values(key).value(0).split(';'))
            EXPECT_TRUE(entry.startsWith('/')) << key << ": " << entry.toStdString();
    }
}

TEST_F(Discovery, ASyntaxErrorLogsTheCompilersMessage)
{
    const QString base = Base("base");
    const QString dir = WriteExtension(base, "broken", "function activate(\n  return 1\nend\n");
    const QString script = dir + "/src/extension.lua";
    QProcess luac;
    // luac5.3 -p only parses the file, so its message is the compiler's own message for this
    // script. It must be on PATH, or the 30-second wait below fails the test.
    luac.start("luac5.3", { "-p", script });
    ASSERT_TRUE(luac.waitForFinished(30000));
    // "<program>: <message>"; the message names the file as Lua does,
    // shortened the same way.
    const QString output = QString::fromUtf8(luac.readAllStandardError()).trimmed();
    ASSERT_TRUE(output.contains("luac5.3: ")) << output.toStdString();
    // "luac5.3: " is 9 characters. For example, an output of "luac5.3: x.lua:2: <msg>" leaves
    // "x.lua:2: <msg>", the text the system must log after its prefix.
    const QString expected = output.mid(output.indexOf("luac5.3: ") + int(strlen("luac5.3: ")));

    Start({ base });
    ASSERT_TRUE(log_->waitFor("[ScriptExtention] load file error:", 60000));
    EXPECT_EQ(log_->count("[ScriptExtention] load file error: " + expected), 1);
    // A chunk that fails to compile never gets as far as the activate lookup.
    EXPECT_FALSE(log_->contains("activate not exist"));
}

TEST_F(Discovery, AMissingOrNonFunctionActivateLogsItsLuaType)
{
    const QString base = Base("base");
    // "none" defines no activate, and "table" sets it to a table. Both call t.done() while
    // loading, so two "done" reports show both chunks ran.
    WriteExtension(base, "none", "t.done()");
    WriteExtension(base, "table", "activate = {} t.done()");
    Start({ base });

    ASSERT_TRUE(WaitForReports("done", 2));
    // These are Lua's type codes: 0 is nil (no activate) and 5 is a table. The waits come first
    // because the log lines can arrive after the reports.
    ASSERT_TRUE(log_->waitFor("lua_type 5", 60000));
    ASSERT_TRUE(log_->waitFor("lua_type 0", 60000));
    EXPECT_EQ(log_->count("[ScriptExtention] activate not exist, lua_type 0"), 1);
    EXPECT_EQ(log_->count("[ScriptExtention] activate not exist, lua_type 5"), 1);
}

TEST_F(Discovery, EveryExtensionGetsItsGlobalsAndActivateTheSamePath)
{
    const QString base = Base("base");
    const QString dir = CopyFixture("globals", base);
    Start({ base });

    ASSERT_TRUE(WaitForReports("done", 1));
    ScriptRecorder &reports = ScriptRecorder::Get();
    // The id reaches Lua as the string "1", not a number. The path global and the path in
    // activate's argument are the same directory. The argument has one field, and name and version
    // come from the package.
    EXPECT_EQ(reports.values("id"), QStringList { "1" });
    EXPECT_EQ(reports.values("id type"), QStringList { "string" });
    EXPECT_EQ(reports.values("path"), QStringList { dir });
    EXPECT_EQ(reports.values("argument path"), QStringList { dir });
    EXPECT_EQ(reports.values("argument fields"), QStringList { "1" });
    EXPECT_EQ(reports.values("name"), QStringList { "globals" });
    EXPECT_EQ(reports.values("version"), QStringList { "1.0.0" });
    EXPECT_EQ(reports.values("object type"), QStringList { "userdata" });
    // Any failure while loading or activating would log a line starting with this prefix.
    EXPECT_FALSE(log_->contains("[ScriptExtention]"));
}

TEST_F(Discovery, APathHoldingAQuoteLoads)
{
    // A quote once ended a string in a compiled statement; ";" and "?" have
    // a meaning in Lua's search path and are refused there, nowhere else.
    const QString base = Base("it's here");
    const QString dir = CopyFixture("modules", base, "o'brien");
    // This name holds both characters that have a meaning in Lua's search path.
    const QString odd = CopyFixture("globals", base, "semi;colon?");
    Start({ base });

    ASSERT_TRUE(WaitForReports("done", 2));
    EXPECT_EQ(ScriptRecorder::Get().values("helper"), QStringList { "src" });
    EXPECT_TRUE(
        ScriptRecorder::Get().values("path", IdOf("o'brien")).value(0).endsWith(dir + "/src/?.lua"));
    // The extension still loads and reports its path. Only the search-path entry for its src is
    // refused, and that refusal is logged once.
    EXPECT_EQ(ScriptRecorder::Get().values("path", IdOf("semi;colon?")).value(0), odd);
    EXPECT_EQ(log_->count("[ScriptExtention] load path failed: ';' or '?' in " + odd + "/src"), 1);
}

TEST_F(Discovery, AStrictGlobalTableWarnsWithoutAborting)
{
    const QString base = Base("base");
    // Once this metatable is in place, any read of an undeclared global raises. That includes the
    // system's own lookup of activate after the chunk runs.
    WriteExtension(base, "strict", R"(
        setmetatable(_G, {
            __newindex = function(_, name) error("assignment to undeclared " .. name, 2) end,
            __index = function(_, name) error("undeclared variable " .. name, 2) end,
        })
        t.done()
    )");
    CopyFixture("echo", base);
    Start({ base });

    ASSERT_TRUE(WaitForReports("done", 1));
    ASSERT_TRUE(log_->waitFor("[ScriptExtention] load script error:", 60000));
    // The lookup error is logged as a script error, but the extension stays loaded.
    EXPECT_TRUE(log_->contains("undeclared variable activate"));
    // The event still reaches echo. The strict extension's "event" global is looked up, raises,
    // and is logged, and dispatch carries on.
    system_->dispatchEvent("after", "x");
    ASSERT_TRUE(WaitForReports("event", 1));
    EXPECT_EQ(ScriptRecorder::Get().values("event"), QStringList { "after(1) string:x" });
    ASSERT_TRUE(log_->waitFor("undeclared variable event", 60000));
}

TEST_F(Discovery, ExtensionQmlDirectoriesBecomeImportPaths)
{
    const QString base = Base("base");
    const QString dir = CopyFixture("echo", base);
    CopyFixture("globals", base);
    // Only the echo copy has a qmls directory; globals has none, so only one path is expected.
    ASSERT_TRUE(QDir().mkpath(dir + "/qmls"));
    QStringList added;
    int cleared = 0;
    system_ = std::make_unique<ScriptSystem>();
    // The first callback records each import path added, and the second counts clears.
    system_->setQmlHost({ [&](const QString &path) { added << path; }, [&] { ++cleared; } });
    system_->setBases({ base });
    system_->addLibrary(TestLibrary());
    system_->init();

    EXPECT_EQ(added, QStringList { dir + "/qmls" });
    system_->reload();
    // This is checked right after reload() returns, before waiting, so the clear happens inside
    // the call.
    EXPECT_EQ(cleared, 1);
    ASSERT_TRUE(WaitForReload());
    // The list of added paths is never reset, so the second load appends the same path again.
    // Meanwhile qmlImportPaths holds it once.
    EXPECT_EQ(added, QStringList({ dir + "/qmls", dir + "/qmls" }));
    EXPECT_EQ(system_->qmlImportPaths(), QStringList { dir + "/qmls" });
}

} // namespace
} // namespace silk::test
