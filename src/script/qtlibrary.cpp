// The library `qt`: the extensions' general toolbox. The functions here run
// on the extension thread (direct) or hand their work to the UI thread
// without waiting (posted); those that answer from the UI thread are in
// qtuicalls.cpp.
#include "jiebaloader.h"
#include "logging.h"
#include "markdownhighlighter.h"
#include "mstring.h"
#include "pathhelper.h"
#include "pinyintable.h"
#include "qmlmarkdown.h"
#include "qtlibrary_p.h"
#include "scriptargs_p.h"
#include "scriptfiles.h"
#include "scripthost.h"
#include "scriptlibraries_p.h"
#include "scriptvalues.h"
#include "systeminfo.h"
#include "theme/mtheme.h"
#include "h2m/htmltomarkdown.h"
#include "uicall.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QThread>

namespace silk::script {

namespace {

// ---- Start --------------------------------------------------------------

// Once the segmenter is loaded: the main editor's words are coloured anew.
// UI thread.
void RehighlightMainEditor()
{
    const ScriptHost &host = GetScriptHost();
    QmlMarkdown *editor = host.editor ? host.editor() : nullptr;
    if (MarkdownHighlighter *highlighter = editor ? editor->highlighter() : nullptr)
        highlighter->rehighlight(); // the whole-document pass, one layout notice
}

// Every call repeats every step; the network, the pinyin table and the
// segmenter each start or load once per process.
int InitOnce(lua_State *)
{
    RunOnUiThread([] {
        const ScriptHost &host = GetScriptHost();
        if (host.startNet)
            host.startNet();
    });
    InitPinyinTable();
    // It reads the screen, which only the UI thread may.
    RunOnUiThread(&LogSystemInfo);
    const QString assets = PathHelper::GetResourcePath(QStringLiteral("assets/"));
    qDebug().noquote() << "begin load jieba:" << assets;
    LoadJieba(assets, &RehighlightMainEditor);
    // Best effort: an ordinary Linux thread cannot be raised.
    QThread::currentThread()->setPriority(QThread::HighPriority);
    return 0;
}

// ---- Logging ------------------------------------------------------------

// The joined text of every argument: strings and numbers as Lua writes them,
// anything else as nothing, separated by single spaces. May raise (memory).
int JoinArguments(lua_State *L)
{
    const int count = lua_gettop(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int index = 1; index <= count; ++index) {
        if (index > 1)
            luaL_addchar(&buffer, ' ');
        std::size_t length = 0;
        const char *text = TextArg(L, index, &length);
        luaL_addlstring(&buffer, text, length);
    }
    luaL_pushresult(&buffer);
    return 1;
}

// To the log file only: never the Qt message log, the in-app list or
// "lua.log". The text is an argument of the format, never the format.
int Print(lua_State *L)
{
    JoinArguments(L);
    std::size_t length = 0;
    const char *text = lua_tolstring(L, -1, &length);
    RunOnUiThread([line = "[Lua]" + std::string(text, length)] { LogFileDebug(line); });
    return 0;
}

// "[Lua] " lines reach the file, stderr and the in-app list, but are never
// broadcast as "lua.log": an extension that logs what it receives would
// otherwise feed itself.
template <void (*Front)(const QString &)>
int LogFront(lua_State *L)
{
    std::size_t length = 0;
    const char *text = TextArg(L, 1, &length);
    Front(QStringLiteral("[Lua] ") + TextOf(text, length));
    return 0;
}

// ---- Files --------------------------------------------------------------

int IsValidFileName(lua_State *L)
{
    std::size_t length = 0;
    const char *name = TextArg(L, 1, &length);
    const bool valid = MString::isChineseOrAlnum(TextOf(name, length));
    lua_pushboolean(L, valid);
    return 1;
}

// One new directory; its parent must exist. Reports nothing.
int Mkdir(lua_State *L)
{
    std::size_t length = 0;
    const char *path = TextArg(L, 1, &length);
    const QString dir = TextOf(path, length);
    if (!dir.isEmpty() && !QDir(dir).exists())
        QDir().mkdir(dir);
    return 0;
}

int WriteText(lua_State *L)
{
    std::size_t pathLength = 0;
    std::size_t textLength = 0;
    const char *path = TextArg(L, 1, &pathLength);
    const char *text = TextArg(L, 2, &textLength);
    bool opened = false;
    {
        QFile file(TextOf(path, pathLength));
        opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (opened)
            file.write(text, static_cast<qint64>(textLength));
    }
    lua_pushboolean(L, opened);
    return 1;
}

// Read as a text file is: carriage returns dropped, decoded in the locale's
// encoding.
CompletionPush ReadFileText(const QString &path)
{
    std::optional<QByteArray> bytes = ReadScriptFile(path, "[qt.readText]");
    if (!bytes)
        return {};
    bytes->replace('\r', QByteArray());
    QTextStream stream(*bytes);
    return StringResult(stream.readAll().toUtf8());
}

// The file as text in the locale's encoding (UTF-8), or nil.
int ReadText(lua_State *L)
{
    return AnswerText(L, &ReadFileText);
}

// ---- Environment --------------------------------------------------------

int FontSize(lua_State *L)
{
    const auto size = static_cast<float>(NumberArg(L, 1));
    // The scale fixed at start-up: reading the screen is for the UI thread.
    lua_pushnumber(L, static_cast<lua_Number>(size * MTheme::fixedScale()));
    return 1;
}

int GetVersion(lua_State *L)
{
    lua_pushliteral(L, "1.5.3");
    return 1;
}

int GetPlatform(lua_State *L)
{
    lua_pushliteral(L, "linux");
    return 1;
}

int IsRelease(lua_State *L)
{
    lua_pushboolean(L, 1);
    return 1;
}

// The page count reads the notebook model, which the UI thread owns.
int GetSectionCount(lua_State *L)
{
    return ReturnResults(L, ReadOnUiThread(L, [] {
        const ScriptHost &host = GetScriptHost();
        return IntegerResult(host.sectionCount ? host.sectionCount() : 0);
    }));
}

CompletionPush ConvertOutsideHtml(const QString &html)
{
    QString markdown;
    if (!outsideHtmlToMarkdown(html, &markdown))
        return {};
    return StringResult(markdown.toUtf8());
}

// Outside HTML: bounded, and refused (nil, logged) past the size cap.
int Html2Markdown(lua_State *L)
{
    return AnswerText(L, &ConvertOutsideHtml);
}

} // namespace

void LogFileDebug(const std::string &line)
{
    spdlog::logger *logger = GetLogger();
    logger->debug("{}", line);
    logger->flush();
}

const luaL_Reg kQtFunctions[] = {
    { "initOnce", InitOnce },
    { "print", Print },
    { "debug", LogFront<&LogDebug> },
    { "info", LogFront<&LogInfo> },
    { "warn", LogFront<&LogWarn> },
    { "error", LogFront<&LogError> },
    { "createQmlWindow", qt::CreateQmlWindow },
    { "setThemeProperty", qt::SetThemeProperty },
    { "getThemeProperty", qt::GetThemeProperty },
    { "getThemeName", qt::GetThemeName },
    { "fontSize", FontSize },
    { "pixelRatio", qt::PixelRatio },
    { "getMousePosition", qt::GetMousePosition },
    { "isValidFileName", IsValidFileName },
    { "mkdir", Mkdir },
    { "readDirPath", qt::ReadDirPath },
    { "writeText", WriteText },
    { "readText", ReadText },
    { "createTask", qt::CreateTask },
    { "removeTask", qt::RemoveTask },
    { "setTaskProgress", qt::SetTaskProgress },
    { "setTaskName", qt::SetTaskName },
    { "setTaskDesc", qt::SetTaskDesc },
    { "isYoudao", qt::IsYoudao },
    { "isVersionIgnored", qt::IsVersionIgnored },
    { "getSectionCount", GetSectionCount },
    { "getVersion", GetVersion },
    { "getPlatform", GetPlatform },
    { "isRelease", IsRelease },
    { "html2markdown", Html2Markdown },
    { "createTimer", QtCreateTimer },
    { nullptr, nullptr },
};

} // namespace silk::script
