// Prints what the theme reads on the display it is started on, one
// "name=value" line each, for the theme test's private X servers.
#include "theme.h"

#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    stone::ThemeBright bright;
    stone::ThemeProxy theme(nullptr, &bright);
    QTextStream out(stdout);
    out << "scale=" << theme.scale() << '\n'
        << "defaultFont=" << theme.defaultFont().pixelSize() << '\n'
        << "fontSize12=" << theme.fontSize(12) << '\n'
        << "mainWindowSize=" << theme.mainWindowSize().width() << 'x'
        << theme.mainWindowSize().height() << '\n';
    const char *fonts[] = { "fontHeader1", "fontHeader3", "fontHeader6", "fontSwitchTitle",
        "fontNormalTitle", "fontFieldKey", "fontFieldValue" };
    for (const char *font : fonts)
        out << font << '=' << theme.property(font).value<QFont>().pixelSize() << '\n';
    return 0;
}
