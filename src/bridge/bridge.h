#pragma once

#include <QObject>

// The QML facade (context property "bridge" of every engine): the screens'
// way into notebooks, pages, sign-in and settings. Made once during start-up
// without a parent and kept for the life of the process; it holds no state.
// Its invokables arrive with the shell's facade work. Main thread only.
class Bridge : public QObject
{
    Q_OBJECT
public:
    explicit Bridge(QObject *parent = nullptr);
};
