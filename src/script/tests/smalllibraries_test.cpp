// The libraries sha256 and system.
#include "plainstate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace silk::test {
namespace {

// Inputs as Lua builds them and as Python does.
const struct
{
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
    python.start("/usr/bin/python3", { "-c", program });
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromLatin1(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(Sha256Library, EncodeGivesHashlibsDigest)
{
    const QStringList expected = HashlibDigests();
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
    EXPECT_EQ(state.eval("return sha256.encode(1) == sha256.encode('1')"), "true");
    EXPECT_TRUE(state.run("sha256.encode({})").contains("bad argument #1 to 'encode'"));
    EXPECT_TRUE(state.run("sha256.encode()").contains("bad argument #1 to 'encode'"));
    EXPECT_EQ(state.run("sha256.test_shamd5(); sha256.test_shamd5()"), "");
}

TEST(SystemLibrary, AnswersForThisProcessAndClock)
{
    PlainScriptState state;
    EXPECT_EQ(state.eval("return system.type()"), "Linux");
    EXPECT_EQ(state.eval("return system.getpid()"), QString::number(QCoreApplication::applicationPid()));
    EXPECT_EQ(state.eval("return math.type(system.time())"), "integer");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    EXPECT_NEAR(state.eval("return system.time()").toLongLong(), now, 60000);
    EXPECT_EQ(state.run("system.hide_console()"), "");
}

TEST(SystemLibrary, SleepOnlyForWholeSeconds)
{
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
    const QByteArray bytes = QByteArray("a\0b\r\n\xff", 6).repeated(3000);
    file.write(bytes);
    file.close();
    PlainScriptState state;
    lua_pushstring(state.L, QFile::encodeName(dir.path()).constData());
    lua_setglobal(state.L, "DIR");
    EXPECT_EQ(state.eval("local s = system.file(DIR .. '/data.bin'); return #s .. ' ' .. sha256.encode(s)"),
        QStringLiteral("18000 ") + state.eval("return sha256.encode(string.rep('a\\0b\\r\\n\\xff', 3000))"));
    EXPECT_EQ(state.eval("return select('#', system.file(DIR .. '/missing'))"), "0");
    EXPECT_EQ(state.eval("return tostring((system.file(DIR .. '/missing')))"), "nil");
    EXPECT_EQ(state.eval("return tostring((system.file(DIR)))"), "nil");
    EXPECT_EQ(state.eval("return tostring((system.file(42)))"), "nil");
}

TEST(SystemLibrary, KillRefusesProcessGroupsAndNonIntegers)
{
    PlainScriptState state;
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
    child.start("sleep", { "60" });
    ASSERT_TRUE(child.waitForStarted());
    const QByteArray pid = QByteArray::number(child.processId());
    PlainScriptState state;
    const auto call = [&](const char *function, const char *suffix = "") {
        return state.eval((QByteArray("return system.") + function + "(" + pid + suffix + ")").constData());
    };
    EXPECT_EQ(call("is_pid_valid"), "true");
    EXPECT_EQ(call("kill", ".0"), "true");
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(call("is_pid_valid"), "false");
}

} // namespace
} // namespace silk::test
