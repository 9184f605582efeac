#pragma once

#include "quicktextedit.h"
#include "quicktextedit_p.h"

namespace pennaro::bench {

// The text edit item as QML can make it (the item itself is not registered).
class BenchTextEdit : public QuickTextEdit
{
    Q_OBJECT
public:
    explicit BenchTextEdit(QQuickItem *parent = nullptr)
        : QuickTextEdit(*new QuickTextEditPrivate, parent)
    {
    }
};

} // namespace pennaro::bench
