#pragma once

#include <QObject>
#include <QPointer>

namespace stone {

// The colour palettes of the screens (QML context property "Theme" is a
// ThemeProxy over the active palette). The palette values themselves belong
// to the shell's theme work; these classes carry the ownership and the
// forwarding that start-up relies on. Main thread only.
class Theme : public QObject
{
    Q_OBJECT
public:
    explicit Theme(QObject *parent = nullptr);
    ~Theme() override;
};

// The bright palette, the one start-up makes.
class ThemeBright : public Theme
{
    Q_OBJECT
public:
    explicit ThemeBright(QObject *parent = nullptr);
};

// Forwards every theme getter to its target palette.
class ThemeProxy : public Theme
{
    Q_OBJECT
public:
    ThemeProxy(QObject *parent, Theme *target);

    // Null once the target is destroyed.
    Theme *target() const { return target_; }

private:
    QPointer<Theme> target_;
};

} // namespace stone
