#include "notecontext.h"

NoteContext::NoteContext(Option *option, QObject *parent)
    : QObject(parent)
    , option_(option)
{
}
