// The library `note`: the notebook model and the page controller.
//
// The getters are direct, so they work outside coroutines too, yet the model
// belongs to the UI thread, which changes it (and sorts its lists) in place:
// they read it there (ReadOnUiThread), as copies in plain records.
#include "mstring.h"
#include "notemodel.h"
#include "qmlobject.h"
#include "scriptargs_p.h"
#include "scripthost.h"
#include "scriptlibraries_p.h"
#include "scriptvalues.h"
#include "uicall.h"

#include <QDebug>
#include <QObject>
#include <QVariant>

namespace silk::script {

namespace {

// A page name from its text: its first ideographs, at most 11, up to the end
// of the first line that holds one; no value without one. Only the length is
// logged: every extension reads the log ("lua.log"), and a page is private.
CompletionPush NameByContent(const QString &content)
{
    qDebug() << "note_getNameByContent content length:" << content.size();
    QString name;
    for (const QChar unit : content) {
        if (MString::isChineseChar(unit))
            name.append(unit);
        if (name.size() > 10 || (!name.isEmpty() && unit == QLatin1Char('\n')))
            break;
    }
    return name.isEmpty() ? CompletionPush() : StringResult(name.toUtf8());
}

int CurrentSectionId(lua_State *L)
{
    const lua_Integer token = BeginWait(L);
    HandOverWait(L, token, [] {
        const ScriptHost &host = GetScriptHost();
        return IntegerResult(host.currentSectionId ? host.currentSectionId() : 0);
    });
    return FinishWait(L, token);
}

int GetCourses(lua_State *L)
{
    return ReturnResults(L, ReadOnUiThread(L, [] {
        return RecordListResult(std::make_optional(notemodel::Courses()));
    }));
}

int GetCourse(lua_State *L)
{
    const int course = Int32Arg(L, 1);
    return ReturnResults(L, ReadOnUiThread(L, [course] { return RecordResult(notemodel::Course(course)); }));
}

int GetChapters(lua_State *L)
{
    const qint64 course = IntegerArg(L, 1);
    return ReturnResults(
        L, ReadOnUiThread(L, [course] { return RecordListResult(notemodel::Chapters(course)); }));
}

int GetChapter(lua_State *L)
{
    const int course = Int32Arg(L, 1);
    const int chapter = Int32Arg(L, 2);
    return ReturnResults(L, ReadOnUiThread(L, [course, chapter] {
        return RecordResult(notemodel::Chapter(course, chapter));
    }));
}

int GetSections(lua_State *L)
{
    const int course = Int32Arg(L, 1);
    const int chapter = Int32Arg(L, 2);
    return ReturnResults(L, ReadOnUiThread(L, [course, chapter] {
        return RecordListResult(notemodel::Sections(course, chapter));
    }));
}

// (page id), or (notebook id, section id, page id).
int GetSection(lua_State *L)
{
    if (lua_gettop(L) < 2) {
        const int page = Int32Arg(L, 1);
        return ReturnResults(L, ReadOnUiThread(L, [page] { return RecordResult(notemodel::Section(page)); }));
    }
    const int course = Int32Arg(L, 1);
    const int chapter = Int32Arg(L, 2);
    const int page = Int32Arg(L, 3);
    return ReturnResults(L, ReadOnUiThread(L, [course, chapter, page] {
        return RecordResult(notemodel::Section(course, chapter, page));
    }));
}

int OpenSection(lua_State *L)
{
    if (lua_gettop(L) < 3)
        return 0;
    const int course = Int32Arg(L, 1);
    const int chapter = Int32Arg(L, 2);
    const int page = Int32Arg(L, 3);
    LogFileDebug("note_openSection " + std::to_string(course) + ' ' + std::to_string(chapter) + ' '
        + std::to_string(page));
    RunOnUiThread([course, chapter, page] {
        const ScriptHost &host = GetScriptHost();
        if (host.openSection)
            host.openSection(course, chapter, page);
    });
    return 0;
}

// Adds a page to the open section and tells the page list.
void AddSectionOnUi(const QString &name, const QString &content)
{
    const ScriptHost &host = GetScriptHost();
    QObject *page = host.addSection ? host.addSection(name, content) : nullptr;
    if (!page)
        return;
    QObject *list = FindQmlObject(QStringLiteral("section_list"));
    if (!list) {
        // Nobody in QML holds the page object: it would never be freed.
        page->deleteLater();
        return;
    }
    QMetaObject::invokeMethod(list, "addSection", Qt::QueuedConnection,
        Q_ARG(QVariant, QVariant::fromValue<QObject *>(page)));
}

int CreateSection(lua_State *L)
{
    std::size_t nameLength = 0;
    std::size_t contentLength = 0;
    const char *name = TextArg(L, 1, &nameLength);
    const char *content = TextArg(L, 2, &contentLength);
    RunOnUiThread([name = TextOf(name, nameLength), content = TextOf(content, contentLength)] {
        AddSectionOnUi(name, content);
    });
    return 0;
}

int GetNameByContent(lua_State *L)
{
    return AnswerText(L, &NameByContent);
}

int SetSectionName(lua_State *L)
{
    const qint64 page = TruncatedArg(L, 1);
    std::size_t length = 0;
    const char *name = TextArg(L, 2, &length);
    RunOnUiThread([page, name = TextOf(name, length)] {
        const ScriptHost &host = GetScriptHost();
        if (host.setSectionName)
            host.setSectionName(page, name);
    });
    return 0;
}

} // namespace

const luaL_Reg kNoteFunctions[] = {
    { "currentSectionId", CurrentSectionId },
    { "getCourses", GetCourses },
    { "getCourse", GetCourse },
    { "getChapters", GetChapters },
    { "getChapter", GetChapter },
    { "getSections", GetSections },
    { "getSection", GetSection },
    { "openSection", OpenSection },
    { "createSection", CreateSection },
    { "getNameByContent", GetNameByContent },
    { "setSectionName", SetSectionName },
    { nullptr, nullptr },
};

} // namespace silk::script
