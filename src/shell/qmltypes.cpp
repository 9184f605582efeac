#include "qmltypes.h"

#include "basetextedit.h"
#include "fpsanimation.h"
#include "framelesswindow.h"
#include "newflickable.h"
#include "quickitems.h"
#include "scrollanimation.h"
#include "theme/mtheme.h"

#include <QtQml>

namespace pennaro {

namespace {

constexpr const char *kWindowModule = "an.window";
constexpr const char *kItemModule = "com.corvane";

template <typename T> void Register(const char *module, const char *name)
{
    qmlRegisterType<T>(module, 1, 0, name);
}

} // namespace

void RegisterQmlTypes()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The window types show their bases' later properties too (the
    // visibility the frame follows, the opacity), as QtQuick.Window does.
    qmlRegisterRevision<QWindow, 15>(kWindowModule, 1, 0);
    qmlRegisterRevision<QQuickWindow, 15>(kWindowModule, 1, 0);
    Register<FramelessWindow>(kWindowModule, "FramelessWindow");
    Register<NativeWindow>(kWindowModule, "NativeWindow");
    Register<BaseTextEdit>(kItemModule, "MarkdownTextEdit");
    Register<MImageItem>(kItemModule, "MImageItem");
    Register<FPSText>(kItemModule, "FPSText");
    Register<qext::NewFlickable>(kItemModule, "NewFlickable");
    Register<qext::FpsAnimation>(kItemModule, "FpsAnimation");
    Register<qext::ScrollAnimation>(kItemModule, "ScrollAnimation");
    // A wheel notch scrolls by the markdown theme's display scale.
    qext::SetDisplayScaleSource(&MTheme::scale);
}

} // namespace pennaro
