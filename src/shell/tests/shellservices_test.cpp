// The small services of the shell that other subsystems call: the MD5 text
// and start at login through the autostart directory.
#include <gtest/gtest.h>

#include "launchatlogin.h"
#include "md5hex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

TEST(Md5Hex, MatchesTheRfcTestSuite)
{
    // Each pair is an input and the lowercase hex digest expected for it. The last input is built
    // with an explicit length of 2 so that its leading zero byte does not end the literal early.
    const std::pair<QByteArray, QString> cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
        { QByteArray("\0\xff", 2), "d07d34efac6328007ad67c7e0a985e00" },
    };
    for (const auto &[input, digest] : cases)
        EXPECT_EQ(Md5Hex(input), digest) << input.toHex().constData();
}

TEST(LaunchAtLogin, EntryFollowsTheSwitchAndAForeignEntryCountsAsOn)
{
    const QString entry = LaunchAtLoginEntryPath();
    // The entry must sit in the autostart directory under XDG_CONFIG_HOME. The status must start
    // off, so no file may exist at that path when the test begins.
    EXPECT_TRUE(entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/"));
    EXPECT_FALSE(GetLaunchAtLoginStatus());

    // Switching on writes the entry. Its text is read back to check the group header, the
    // application type and an Exec line that holds the running program's path in double quotes.
    SetLaunchAtLoginStatus(true);
    EXPECT_TRUE(GetLaunchAtLoginStatus());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\"\n"));

    // Switching off removes the file rather than writing a disabled entry, so the entry's presence
    // alone tells the status.
    SetLaunchAtLoginStatus(false);
    EXPECT_FALSE(GetLaunchAtLoginStatus());
    EXPECT_FALSE(QFileInfo::exists(entry));

    // A file written by someone else whose Exec names another program still reads as on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nExec=/elsewhere\n");
    file.close();
    EXPECT_TRUE(GetLaunchAtLoginStatus());
}

namespace {

// desktop-file-validate's complaints about an entry file; empty when it
// accepts it.
QString ValidatorComplaints(const QString &path)
{
    // Stdout and stderr are merged so that one read collects every message the validator prints.
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start("desktop-file-validate", { path });
    // A validator that is missing or runs past thirty seconds gives a non-empty message, so the
    // caller's comparison with an empty string fails instead of passing.
    if (!validator.waitForFinished(30000))
        return "desktop-file-validate did not run: " + validator.errorString();
    const QString output = QString::fromUtf8(validator.readAll());
    // A crash or a non-zero exit counts as a complaint even when nothing was printed. On success
    // the output is still returned, so warnings printed with exit code 0 fail the check too.
    if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0)
        return output.isEmpty() ? QString("rejected without a message") : output;
    return output;
}

// The program an Exec value of one quoted argument runs, decoded as a
// launcher does: string escapes, then field codes, then the quoting.
QString ExecProgram(const QString &exec)
{
    // First pass: a doubled backslash becomes one and every other backslash passes unchanged. For
    // example, the text a\\b (two backslashes) takes the first backslash, skips the second, and
    // gives a\b.
    QString value;
    for (int i = 0; i < exec.size(); ++i)
        value += (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\') ? exec[i++]
                                                                                 : exec[i];
    // Second pass: a literal percent is written as %%. So "/100%%/p %%f %%%%" becomes "/100%/p %f
    // %%".
    value.replace("%%", "%");
    // Third pass: the whole value must be one double-quoted argument. Anything else gives an empty
    // string, which never equals a tested path.
    if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"'))
        return QString();
    QString program;
    // Inside the quotes a backslash takes the next character literally, so \"quoted\" gives
    // "quoted". The i + 2 bound keeps a backslash placed just before the closing quote as a plain
    // character.
    for (int i = 1; i + 1 < value.size(); ++i)
        program += (value[i] == '\\' && i + 2 < value.size()) ? value[++i] : value[i];
    return program;
}

QString EntryValue(const QString &entry, const QString &key)
{
    // Returns the text after the first line that starts with the key and "=". It returns an empty
    // string when no such line exists, and no spaces around "=" are allowed.
    for (const QString &line : entry.split('\n')) {
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    return QString();
}

} // namespace

TEST(LaunchAtLogin, TheWrittenEntryPassesTheValidator)
{
    // The real entry is written, validated, then removed again, so later tests find no entry at
    // the path.
    SetLaunchAtLoginStatus(true);
    EXPECT_EQ(ValidatorComplaints(LaunchAtLoginEntryPath()), QString());
    SetLaunchAtLoginStatus(false);
}

TEST(LaunchAtLogin, AnyProgramPathIsQuotedAsOneArgument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The paths hold spaces, double quotes, shell characters, single and doubled backslashes,
    // percent signs, field codes and non-ASCII text. Each must come back unchanged through the
    // entry text and ExecProgram, and the text must also pass the validator.
    const QString paths[] = { "/usr/bin/pennaro", "/opt/my apps/pennaro", "/a \"quoted\"/p",
        "/cost $HOME/`id`/p", "/back\\slash\\\\two/p", "/100%/p %f %%", "/中文 目录/p" };
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QString text = LaunchAtLoginEntryText(path);
        EXPECT_EQ(ExecProgram(EntryValue(text, "Exec")), path);
        // The same file name is reused each round. Truncate makes sure a shorter text leaves no
        // tail from the one before.
        const QString file = dir.filePath("check.desktop");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        out.close();
        EXPECT_EQ(ValidatorComplaints(file), QString());
    }
}
