#pragma once

// What the block event context remembers of a block it has shown as its
// markdown source. The text-format mark (SourceBlockProperty) is what the
// save path and the context trust, since undo restores formats but not user
// data; this keeps the block's state for the context's own bookkeeping.

#include <QTextBlockUserData>

class MBlockData : public QTextBlockUserData
{
public:
    enum State { Created = 0, Rendered = 1, Source = 2 };

    int state = Created;
};
