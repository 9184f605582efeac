#pragma once

#include <QObject>
#include <QQuickItem>

// The small QML types of the shell registered in module "com.corvane" 1.0.
// Each is a bare type the engine can create, so screens that use them load;
// their drawing is the shell's item work. The kinetic-scroll types of the
// same module live in the Qt Quick extensions (src/qext).

class MImageItem : public QQuickItem
{
    Q_OBJECT
public:
    explicit MImageItem(QQuickItem *parent = nullptr);
};

class FPSText : public QQuickItem
{
    Q_OBJECT
public:
    explicit FPSText(QQuickItem *parent = nullptr);
};
