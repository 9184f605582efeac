#pragma once

#include <QObject>
#include <QQuickItem>

// The small QML types of the shell registered in module "com.corvane" 1.0.
// Each is a bare type the engine can create, so screens that use them load;
// their drawing and motion are the shell's item work.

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

namespace qext {

class NewFlickable : public QQuickItem
{
    Q_OBJECT
public:
    explicit NewFlickable(QQuickItem *parent = nullptr);
};

class FpsAnimation : public QObject
{
    Q_OBJECT
public:
    explicit FpsAnimation(QObject *parent = nullptr);
};

class ScrollAnimation : public QObject
{
    Q_OBJECT
public:
    explicit ScrollAnimation(QObject *parent = nullptr);
};

} // namespace qext
