/*
 * Tests the key=value language table: silk::LanguageInit reads a file into the table, and
 * silk::LanguageGet returns a key's value, or the key itself when the table holds no value for it.
 * Small files written to a temporary directory pin down the line-splitting rules, and the embedded
 * :/assets/language.txt is checked for its key order, CRLF endings and sample values.
 */
#include <gtest/gtest.h>

#include "languagetable.h"
#include "logcapture.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void LoadText(const QByteArray &bytes)
{
    // Static, so every case reuses one directory and rewrites the same file, truncating it first
    // so no earlier content survives.
    static QTemporaryDir dir;
    const QString path = dir.filePath("table.txt");
    QFile file(path);
    // An ASSERT here returns only from this helper; the calling test goes on with the previously
    // loaded table.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    silk::LanguageInit(path);
}

} // namespace

TEST(LanguageTable, LinesSplitAtTheFirstEquals)
{
    const struct
    {
        const char *name;
        QByteArray file;
        const char *key;
        const char *value; // null: the lookup returns the key
    } cases[] = {
        { "value keeps further equals", "a=b=c\r\n", "a", "b=c" },
        { "leading equals makes no empty key", "=x\r\n", "", nullptr },
        { "line without equals", "noeq\r\n", "noeq", nullptr },
        { "empty value", "k=\r\n", "k", "" },
        { "byte-order mark skipped",
            "\xEF\xBB\xBF"
            "first=1\r\n",
            "first", "1" },
        { "CRLF never reaches values", "a=1\r\nb=2\r\n", "b", "2" },
        { "LF only", "a=1\nb=2", "b", "2" },
        { "later duplicate wins", "d=old\r\nd=new\r\n", "d", "new" },
        { "UTF-8 values", "t=帮助文档\r\n", "t", "帮助文档" },
        { "spaces are kept", " k = v \r\n", " k ", " v " },
    };
    // Each case reloads the table; within one file a later line replaces an earlier one, so d=old
    // followed by d=new gives new.
    for (const auto &c : cases) {
        LoadText(c.file);
        // A null value expects the key back: "noeq" has no '=' and looks up as "noeq", while
        // "a=b=c" splits at its first '=' into a and b=c.
        const QString expected = c.value ? QString::fromUtf8(c.value) : QString::fromUtf8(c.key);
        EXPECT_EQ(silk::LanguageGet(c.key), expected) << c.name;
    }
}

TEST(LanguageTable, MissingKeyReturnsTheKey)
{
    LoadText("a=1\r\n");
    EXPECT_EQ(silk::LanguageGet("no_such_key"), "no_such_key");
}

TEST(LanguageTable, MissingFileExitsAbnormallyAndLookupsReturnKeys)
{
    pennaro::test::LogCapture capture;
    silk::LanguageInit(":/assets/no-such-table.txt");
    // A missing file is logged with its path directly after the message text, and the load time is
    // logged too.
    EXPECT_TRUE(capture.contains("error init language::/assets/no-such-table.txt"));
    EXPECT_TRUE(capture.contains("LanguageInit time:"));
    EXPECT_EQ(silk::LanguageGet("server_ip"), "server_ip");
}

TEST(LanguageTable, EmbeddedTableHoldsTheKeysInOrder)
{
    const QStringList keys = {
        "diff_add_text",
        "diff_delete_text",
        "diff_keep_text",
        "menu_show_window",
        "menu_hide_window",
        "menu_quit",
        "line_edit_placeholder",
        "help_document",
        "system_course_limit",
        "setting_markdown",
        "help_new",
        "is_downloading",
        "help_markdown",
        "app_desc_txt",
        "app_use_txt",
        "new_version_title",
        "copy_markdown",
        "new_version_content",
        "message_success",
        "modify_title",
        "modify_section_title",
        "modify_chapter_title",
        "modify_course_title",
        "new_section_name",
        "new_chapter_name",
        "new_course_name",
        "title_new_course",
        "submit_accept_title",
        "submit_accept_text",
        "move_up",
        "move_down",
        "move_top",
        "insert_item",
        "erase_item",
        "server_ip",
        "server_port",
        "title",
        "title_course",
        "title_chapter",
        "title_section",
        "title_login",
        "network_delay",
        "network_delay_user",
        "new_chapter",
        "new_section",
        "chapter_not_empty",
        "course_not_empty",
        "message_user_limit",
        "quit",
        "about_title",
        "about_content",
    };
    ASSERT_EQ(keys.size(), 51);
    QFile file(":/assets/language.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    // 51 lines, each ending in a newline, split into 51 pieces plus an empty one after the final
    // newline.
    ASSERT_EQ(lines.size(), 52);
    EXPECT_TRUE(lines.last().isEmpty());
    for (int i = 0; i < keys.size(); ++i) {
        // Each line still holds the '\r' of its CRLF ending, which the CRLF case shows never
        // reaches a value.
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
        // The key is the text before the first '='; left(-1) returns the whole line, so a line
        // with no '=' is compared whole.
        EXPECT_EQ(QString::fromUtf8(lines[i].left(lines[i].indexOf('='))), keys[i]) << i;
    }

    silk::LanguageInit(":/assets/language.txt");
    // Every key has a value that differs from its name, so none of them falls back to the key.
    for (const QString &key : keys)
        EXPECT_NE(silk::LanguageGet(key), key) << key.toStdString();
    const struct
    {
        const char *key;
        const char *value;
    } rows[] = {
        { "server_ip", "127.0.0.1" },
        { "server_port", "8000" },
        { "help_document", "帮助文档" },
        { "help_new", "新手上路" },
        { "app_use_txt", "Pennaro推荐使用方式" },
        { "help_markdown", "Markdown语法指南" },
        { "new_version_content", "最新版本：<b>%1</b><a href='%2'>点击下载</a>" },
        { "network_delay", "网络延迟：%1ms" },
        { "network_delay_user", "网络延迟：%1ms 用户量%2" },
        { "title", "Pennaro" },
        { "about_content", "Pennaro 1.0.0 Based on Qt 5.13.2 (MSVC 2017, 64 bit)" },
    };
    for (const auto &row : rows)
        EXPECT_EQ(silk::LanguageGet(row.key), QString::fromUtf8(row.value)) << row.key;
}
