// The command-line front end: patch files made by one run apply in another.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolResult
{
    int exitCode = -1;
    QByteArray out;
};

// Runs the tool binary at PENNARO_DMP_TOOL with the given arguments and waits up to 30 seconds.
// Only the exit code and standard output are kept, so the checks below see nothing the tool writes
// to standard error.
ToolResult Tool(const QStringList &args)
{
    QProcess process;
    process.start(PENNARO_DMP_TOOL, args);
    EXPECT_TRUE(process.waitForFinished(30000));
    return { process.exitCode(), process.readAllStandardOutput() };
}

// Writes the bytes to a file with that name in the temporary directory and returns its full path,
// so calls can be nested in a tool's argument list. The QFile closes when it goes out of scope,
// before the tool reads the file.
QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

} // namespace

TEST(DmpTool, MakeThenApplyReproducesTheNewFile)
{
    QTemporaryDir dir;
    // The heading and the emoji are multi-byte UTF-8, so make and apply are run on non-ASCII text,
    // including a change inside a single emoji.
    const QByteArray oldText = "# 标题\n\nfirst line\nsecond 😀 line\n";
    const QByteArray newText = "# 标题\n\nfirst line, edited\nsecond 😃 line\nthird\n";
    const ToolResult made
        = Tool({ "make", Write(dir, "old", oldText), Write(dir, "new", newText) });
    ASSERT_EQ(made.exitCode, 0);
    EXPECT_TRUE(made.out.startsWith("@@ -"));
    const ToolResult applied
        = Tool({ "apply", Write(dir, "patch", made.out), dir.filePath("old") });
    EXPECT_EQ(applied.exitCode, 0);
    EXPECT_EQ(applied.out, newText);
}

TEST(DmpTool, ApplyExitsNonZeroWhenAHunkFailsOrThePatchIsBroken)
{
    QTemporaryDir dir;
    // The hunk expects "hello world", which the target does not contain, so the hunk fails: exit
    // code 1 and the text printed unchanged.
    const QString patch = Write(dir, "patch", "@@ -1,11 +1,11 @@\n-hello world\n+HELLO WORLD\n");
    const ToolResult failed = Tool({ "apply", patch, Write(dir, "text", "completely unrelated") });
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "completely unrelated");

    const ToolResult broken
        = Tool({ "apply", Write(dir, "bad", "@@ nonsense\n"), dir.filePath("text") });
    // Exit code 2 covers unusable input: a malformed hunk header here, and a missing input file
    // for make on the next line.
    EXPECT_EQ(broken.exitCode, 2);
    EXPECT_EQ(Tool({ "make", dir.filePath("missing"), dir.filePath("text") }).exitCode, 2);
}
