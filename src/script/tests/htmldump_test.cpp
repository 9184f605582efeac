// HtmlNode trees of malformed pages against html5lib (Debian's
// python3-html5lib, run as a separate process): both follow the HTML5 tree
// construction rules, so tags, attributes and clean texts must agree.
#include "plainstate.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace silk::test {
namespace {

// The same dump as html5lib_dump.py, through the script API.
constexpr const char *kDump = R"lua(
local function value(v) if v == nil then return 'nil' end return v end
local lines = {}
local function dump(node, depth)
  for i = 0, node:GetChildrenCount() - 1 do
    local c = node:GetChild(i)
    lines[#lines + 1] = table.concat({ depth, c:GetTag(), value(c:GetId()), value(c:GetClass()),
      value(c:GetAttr('href')), value(c:GetAttr('title')) }, ' ')
      .. ' | ' .. c:GetCleanText():gsub('\n', '\\n')
    dump(c, depth + 1)
  end
end
local root = HtmlParser:Parse(SOURCE)
dump(root, 0)
root:Destroy()
return table.concat(lines, '\n')
)lua";

// The page goes into the global SOURCE with an explicit length, so NUL bytes in a fixture are
// kept. A fresh state runs kDump, and each output line describes one node at its depth.
QStringList DumpWithScript(const QByteArray &html)
{
    PlainScriptState state;
    lua_pushlstring(state.L, html.constData(), static_cast<size_t>(html.size()));
    lua_setglobal(state.L, "SOURCE");
    const QString dump = state.eval(kDump);
    return dump.split('\n');
}

// One python run covers all files. It must print a JSON object keyed by the same path strings
// given on its command line. EXPECT is used rather than ASSERT because gtest's fatal assertions
// need a void function.
QJsonObject DumpWithHtml5lib(const QStringList &files)
{
    QProcess python;
    python.start("/usr/bin/python3", QStringList { PENNARO_HTML5LIB_DUMP } + files);
    EXPECT_TRUE(python.waitForFinished(120000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

TEST(HtmlNode, MalformedPagesGiveHtml5libsTree)
{
    const QDir dir(PENNARO_HTML_FIXTURES);
    QStringList files;
    for (const QString &name : dir.entryList({ "*.html" }, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    // Needing at least 8 fixtures makes an empty or wrongly configured directory fail instead of
    // passing with nothing compared.
    ASSERT_GE(files.size(), 8);
    const QJsonObject reference = DumpWithHtml5lib(files);
    for (const QString &file : files) {
        QFile page(file);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        QStringList expected;
        // The lookup uses dir.filePath strings, matching the keys html5lib was given.
        for (const QJsonValue &line : reference.value(file).toArray())
            expected << line.toString();
        // An empty list means html5lib printed nothing for this path.
        ASSERT_FALSE(expected.isEmpty()) << file.toStdString();
        EXPECT_EQ(DumpWithScript(page.readAll()).join('\n').toStdString(),
            expected.join('\n').toStdString())
            << file.toStdString();
    }
}

} // namespace
} // namespace silk::test
