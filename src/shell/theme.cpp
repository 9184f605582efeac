#include "theme.h"

namespace stone {

Theme::Theme(QObject *parent)
    : QObject(parent)
{
}

Theme::~Theme() = default;

ThemeBright::ThemeBright(QObject *parent)
    : Theme(parent)
{
}

ThemeProxy::ThemeProxy(QObject *parent, Theme *target)
    : Theme(parent)
    , target_(target)
{
}

} // namespace stone
