// The library `bh`: completions for the quick-input panel, and showing and
// hiding it. Posted calls; a panel that does not exist (no main window yet)
// makes them do nothing, silently.
#include "qmlobject.h"
#include "scriptargs_p.h"
#include "scriptlibraries_p.h"
#include "uicall.h"

#include <QObject>
#include <QVariant>

namespace silk::script {

namespace {

constexpr const char *kLoader = "black_hole_view_loader";
constexpr const char *kInput = "input_blackhole";

void SetOn(const char *objectName, const char *property, const QVariant &value)
{
    if (QObject *object = FindQmlObject(QLatin1String(objectName)))
        object->setProperty(property, value);
}

int SetComplete(lua_State *L)
{
    std::size_t textLength = 0;
    std::size_t descLength = 0;
    const char *text = TextArg(L, 1, &textLength);
    const char *desc = TextArg(L, 2, &descLength);
    RunOnUiThread([text = TextOf(text, textLength), desc = TextOf(desc, descLength)] {
        SetOn(kInput, "completeText", text);
        SetOn(kInput, "completeDescText", desc);
    });
    return 0;
}

template <bool visible>
int ShowPanel(lua_State *)
{
    RunOnUiThread([] { SetOn(kLoader, "visible", visible); });
    return 0;
}

} // namespace

const luaL_Reg kBhFunctions[] = {
    { "setComplete", SetComplete },
    { "show", ShowPanel<true> },
    { "hide", ShowPanel<false> },
    { nullptr, nullptr },
};

} // namespace silk::script
