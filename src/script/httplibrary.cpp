// The library `http`: GET and POST from a coroutine, which waits for the
// reply while the extension thread goes on. The requests go through the
// program's HTTP client (the host's httpGet and httpPost), never around it.
#include "scriptargs_p.h"
#include "scripthost.h"
#include "scriptlibraries_p.h"
#include "scriptvalues.h"
#include "uicall.h"

#include <QDebug>
#include <QUrl>

namespace silk::script {

namespace {

// "lua.log" hands every log line to every extension, so a reply's body
// never reaches the log: only where it came from, its status and size.
void LogContent(const QString &url, int status, const QString &body)
{
    qDebug().noquote() << "http content: host" << QUrl(url, QUrl::TolerantMode).host() << "status"
                       << status << "length" << body.toUtf8().size();
}

// The UI-thread start of one request; the answer is the body.
using Send = void (*)(const ScriptHost &host, const QString &url, const QString &body,
    ScriptHost::HttpDone done);

void SendGet(const ScriptHost &host, const QString &url, const QString &, ScriptHost::HttpDone done)
{
    if (!host.httpGet)
        return done(0, QString());
    host.httpGet(url, [url, done](int status, const QString &body) {
        LogContent(url, status, body);
        done(status, body);
    });
}

void SendPost(const ScriptHost &host, const QString &url, const QString &body, ScriptHost::HttpDone done)
{
    if (!host.httpPost)
        return done(0, QString());
    host.httpPost(url, body, std::move(done));
}

void ReportGetDropped(int status)
{
    qDebug() << "http_get bad lua state:" << status;
}

void ReportPostDropped(int status)
{
    qWarning() << "http_post bad lua state:" << status;
}

// A waiting call: the request starts on the UI thread even outside a
// coroutine (where the call then raises Lua's yield error), and its answer
// resumes the coroutine with the body. Texts end at their first NUL, as the
// client sends them.
int Request(lua_State *L, Send send, void (*dropped)(int status))
{
    std::size_t length = 0;
    const char *url = TextArg(L, 1, &length);
    const char *body = TextArg(L, 2, &length);
    const lua_Integer token = BeginWait(L);
    HandOverWaitForAnswer(
        L, token,
        [send, url = QString::fromUtf8(url), body = QString::fromUtf8(body)](const UiAnswer &answer) {
            send(GetScriptHost(), url, body,
                [answer](int, const QString &reply) { answer(StringResult(reply.toUtf8())); });
        },
        dropped);
    return FinishWait(L, token);
}

int Get(lua_State *L)
{
    return Request(L, &SendGet, &ReportGetDropped);
}

int Post(lua_State *L)
{
    return Request(L, &SendPost, &ReportPostDropped);
}

// Present for the scripts that call it; it fetches nothing.
int Download(lua_State *)
{
    return 0;
}

} // namespace

const luaL_Reg kHttpFunctions[] = {
    { "get", Get },
    { "post", Post },
    { "download", Download },
    { nullptr, nullptr },
};

} // namespace silk::script
