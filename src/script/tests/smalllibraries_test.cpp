// The libraries sha256 and system, and the file reads of system and qt.
#include "logcapture.h"
#include "plainstate.h"
#include "scriptfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace silk::test {
namespace {

// Inputs as Lua builds them and as Python does.
const struct
{
    // The two columns must build the same bytes, and the rows stay in this order, because digests
    // are matched by index.
    const char *lua;
    const char *python;
} kDigestInputs[] = {
    { "''", "b''" },
    { "'abc'", "b'abc'" },
    { "'\\0a\\0\\0b'", "b'\\0a\\0\\0b'" },
    { "(function() local t = {} for i = 0, 255 do t[#t + 1] = string.char(i) end "
      "return string.rep(table.concat(t), 4096) end)()",
        "bytes(range(256)) * 4096" },
};

QStringList HashlibDigests()
{
    QString program = "import hashlib\n";
    for (const auto &input : kDigestInputs)
        program += QStringLiteral("print(hashlib.sha256(%1).hexdigest())\n").arg(input.python);
    QProcess python;
    // The expected digests come from Python's hashlib run as a separate process, one digest per
    // printed line, in row order.
    python.start("/usr/bin/python3", { "-c", program });
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // SkipEmptyParts drops the empty part after the last newline, leaving one digest per row.
    return QString::fromLatin1(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(Sha256Library, EncodeGivesHashlibsDigest)
{
    const QStringList expected = HashlibDigests();
    // Stops the test before expected is indexed when Python printed fewer or more lines than there
    // are rows.
    ASSERT_EQ(expected.size(), static_cast<int>(std::size(kDigestInputs)));
    PlainScriptState state;
    for (std::size_t i = 0; i < std::size(kDigestInputs); ++i) {
        const QByteArray chunk = QByteArray("return sha256.encode(") + kDigestInputs[i].lua + ")";
        EXPECT_EQ(state.eval(chunk.constData()), expected[static_cast<int>(i)]) << kDigestInputs[i].lua;
    }
}

TEST(Sha256Library, NumbersAreHashedAsTheirTextAndOtherTypesRaise)
{
    PlainScriptState state;
    // The number 1 hashes like the string '1'.
    EXPECT_EQ(state.eval("return sha256.encode(1) == sha256.encode('1')"), "true");
    // A table and a missing argument both raise the usual bad-argument error, which run hands back
    // as text.
    EXPECT_TRUE(state.run("sha256.encode({})").contains("bad argument #1 to 'encode'"));
    EXPECT_TRUE(state.run("sha256.encode()").contains("bad argument #1 to 'encode'"));
    // run gives an empty string when the chunk raises nothing; the second call shows a repeat call
    // runs without error too.
    EXPECT_EQ(state.run("sha256.test_shamd5(); sha256.test_shamd5()"), "");
}

TEST(SystemLibrary, AnswersForThisProcessAndClock)
{
    PlainScriptState state;
    EXPECT_EQ(state.eval("return system.type()"), "Linux");
    EXPECT_EQ(state.eval("return system.getpid()"), QString::number(QCoreApplication::applicationPid()));
    EXPECT_EQ(state.eval("return math.type(system.time())"), "integer");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // system.time is compared with milliseconds since the epoch here, within a minute either way.
    EXPECT_NEAR(state.eval("return system.time()").toLongLong(), now, 60000);
    EXPECT_EQ(state.run("system.hide_console()"), "");
}

TEST(SystemLibrary, SleepOnlyForWholeSeconds)
{
    // A fractional, a negative, a string and a zero argument must each return at once, so the four
    // calls together stay under 1000 ms.
    PlainScriptState state;
    // Any sleep at all would take a whole second.
    EXPECT_LT(state.eval("local t = system.time(); system.sleep(1.5); system.sleep(-1);"
                         "system.sleep('1'); system.sleep(0); return system.time() - t")
                  .toLongLong(),
        1000);
}

TEST(SystemLibrary, FileReadsBytesOrNothing)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("data.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Six bytes with a NUL, CR LF and 0xff, repeated 3000 times, give 18000 bytes; a read stopping
    // at a NUL or changing line ends would change the length or the digest.
    const QByteArray bytes = QByteArray("a\0b\r\n\xff", 6).repeated(3000);
    file.write(bytes);
    file.close();
    PlainScriptState state;
    // The directory reaches the script as the global DIR, in the file system's 8-bit encoding.
    lua_pushstring(state.L, QFile::encodeName(dir.path()).constData());
    lua_setglobal(state.L, "DIR");
    EXPECT_EQ(state.eval("local s = system.file(DIR .. '/data.bin'); return #s .. ' ' .. sha256.encode(s)"),
        QStringLiteral("18000 ") + state.eval("return sha256.encode(string.rep('a\\0b\\r\\n\\xff', 3000))"));
    // A missing file gives no values at all, since select('#') counts 0.
    EXPECT_EQ(state.eval("return select('#', system.file(DIR .. '/missing'))"), "0");
    EXPECT_EQ(state.eval("return tostring((system.file(DIR .. '/missing')))"), "nil");
    // A directory and a non-string argument also read as nothing; the extra parentheses cut the
    // result to one value, nil.
    EXPECT_EQ(state.eval("return tostring((system.file(DIR)))"), "nil");
    EXPECT_EQ(state.eval("return tostring((system.file(42)))"), "nil");
}

// What a script may name as a file to read whole. Files are made with the
// cap set to 1,000 bytes, so that no test writes 64 MiB.
struct FileToRead
{
    // Also names the instantiated test, through the naming lambda below and PrintTo.
    const char *name;
    // Makes the file at the path; false when it could not.
    std::function<bool(const QString &path)> make;
    // The path read instead of the made one, when set.
    const char *fixedPath;
    // The length read, or -1 for nil with a log line about it.
    int length;
    // Holds %1 for the path; the test puts the reader's bracketed name and a space in front.
    const char *logged;
};

// gtest uses this overload to print a row as its name in failure messages.
void PrintTo(const FileToRead &row, std::ostream *out)
{
    *out << row.name;
}

// Matches the "1000 bytes" written into the PastTheCap row's log line.
constexpr std::size_t kTestCap = 1000;

// True only when the file opened and all count bytes were written.
bool WriteBytes(const QString &path, int count)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(count, 'x')) == count;
}

// A file of exactly the cap is read whole, one byte more is refused; a pipe, the endless /dev/zero
// and a directory are refused as not regular files.
const FileToRead kFilesToRead[] = {
    { "AtTheCap", [](const QString &path) { return WriteBytes(path, kTestCap); }, nullptr, kTestCap, nullptr },
    { "PastTheCap", [](const QString &path) { return WriteBytes(path, kTestCap + 1); }, nullptr, -1,
        "not read: %1 (larger than 1000 bytes)" },
    { "Fifo", [](const QString &path) { return mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
        nullptr, -1, "not read: %1 (not a regular file)" },
    { "NeverEndingDevice", nullptr, "/dev/zero", -1, "not read: %1 (not a regular file)" },
    { "Directory", [](const QString &path) { return QDir().mkdir(path); }, nullptr, -1,
        "not read: %1 (not a regular file)" },
};

class ScriptFileRead : public ::testing::TestWithParam<FileToRead>
{
protected:
    // The cap is a process-wide setting; gtest builds a fresh fixture for each row, which sets it
    // here and restores the default when destroyed, so other tests see the default.
    ScriptFileRead() { SetScriptFileReadLimit(kTestCap); }
    ~ScriptFileRead() override { SetScriptFileReadLimit(kDefaultScriptFileReadLimit); }

    QTemporaryDir dir_;
    PlainScriptState state_;
};

TEST_P(ScriptFileRead, OnlyRegularFilesUpToTheCap)
{
    const FileToRead &row = GetParam();
    // Rows with a fixed path read a file that already exists, and make nothing.
    QString path = row.fixedPath ? QString::fromLatin1(row.fixedPath) : dir_.filePath("file");
    if (row.make) {
        ASSERT_TRUE(row.make(path));
    }
    lua_pushstring(state_.L, QFile::encodeName(path).constData());
    lua_setglobal(state_.L, "PATH");
    // Both readers are held to the same cap and rules; each one's bracketed name is also the
    // prefix of its log line.
    for (const char *reader : { "[system.file]", "[qt.readText]" }) {
        // A fresh capture for each reader keeps one reader's log line from satisfying the other's
        // check.
        pennaro::test::LogCapture log;
        // Wrapping in QByteArray compares the text, not the two pointers.
        const QByteArray call = reader == QByteArray("[system.file]") ? "system.file(PATH)" : "qt.readText(PATH)";
        const QString read = state_.eval("local s = " + call + " return s and #s or 'nil'");
        if (row.length >= 0) {
            EXPECT_EQ(read, QString::number(row.length)) << reader;
            continue;
        }
        EXPECT_EQ(read, "nil") << reader;
        // For PastTheCap under system.file this looks for "[system.file] not read: <path> (larger
        // than 1000 bytes)".
        EXPECT_TRUE(log.contains(QStringLiteral("%1 ").arg(reader) + QString::fromLatin1(row.logged).arg(path)))
            << reader << "\n" << log.lines().join('\n').toStdString();
    }
}

// The lambda turns each row into a test name suffix such as
// Rows/ScriptFileRead.OnlyRegularFilesUpToTheCap/Fifo.
INSTANTIATE_TEST_SUITE_P(Rows, ScriptFileRead, ::testing::ValuesIn(kFilesToRead),
    [](const ::testing::TestParamInfo<FileToRead> &info) { return std::string(info.param.name); });

// Extensions get the standard libraries whole, but for the two functions
// that would reach the hook the program stops them with.
TEST(StandardLibraries, AllButTheHookFunctions)
{
    PlainScriptState state;
    // The two hook functions are nil while require('debug') still gives the very same debug table.
    EXPECT_EQ(state.eval("return tostring(debug.sethook) .. ' ' .. tostring(debug.gethook) .. ' '"
                         " .. tostring(require('debug') == debug)"),
        "nil nil true");
    // Returns the index of the first entry that is not a function, so a failure names the missing
    // one.
    EXPECT_EQ(state.eval("local kept = { debug.traceback, debug.getinfo, debug.getlocal, debug.getregistry,\n"
                         "    io.open, os.time, os.getenv, package.loadlib, string.pack, utf8.char,\n"
                         "    coroutine.wrap, table.move, math.tointeger, load, require }\n"
                         "for i = 1, 15 do if type(kept[i]) ~= 'function' then return i end end\n"
                         "return 'all'"),
        "all");
}

TEST(SystemLibrary, KillRefusesProcessGroupsAndNonIntegers)
{
    PlainScriptState state;
    // 0 and negative pids address process groups or every process in kill(2); fractions, 2^40, nil
    // and strings, even '1', are refused as not being integers.
    for (const char *pid : { "0", "-1", "-2", "'x'", "1.5", "nil", "2^40", "'1'" }) {
        const QByteArray chunk = QByteArray("return tostring(system.kill(") + pid + ")) .. ' ' .. "
            + "tostring(system.is_pid_valid(" + pid + "))";
        EXPECT_EQ(state.eval(chunk.constData()), "false false") << pid;
    }
    // Still here: none of them reached kill(2).
    EXPECT_EQ(state.eval("return system.is_pid_valid(system.getpid())"), "true");
}

TEST(SystemLibrary, KillEndsAChild)
{
    QProcess child;
    // A child sleeping 60 seconds gives a pid that belongs to this test alone.
    child.start("sleep", { "60" });
    ASSERT_TRUE(child.waitForStarted());
    const QByteArray pid = QByteArray::number(child.processId());
    PlainScriptState state;
    // Builds "return system.<function>(<pid><suffix>)", e.g. system.kill(1234.0) for the suffix
    // ".0".
    const auto call = [&](const char *function, const char *suffix = "") {
        return state.eval((QByteArray("return system.") + function + "(" + pid + suffix + ")").constData());
    };
    EXPECT_EQ(call("is_pid_valid"), "true");
    // A float with an integral value is accepted, unlike 1.5 above.
    EXPECT_EQ(call("kill", ".0"), "true");
    ASSERT_TRUE(child.waitForFinished(10000));
    // QProcess reports CrashExit for a child ended by a signal.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // Once waitForFinished has reaped the child, its pid is no longer valid.
    EXPECT_EQ(call("is_pid_valid"), "false");
}

} // namespace
} // namespace silk::test
