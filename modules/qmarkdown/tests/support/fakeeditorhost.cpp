/*
 * Keeps the given cache delegate and text id; endInsert clears the inserting flag and counts each
 * finished insert.
 */
#include "fakeeditorhost.h"

namespace pennaro::test {

FakeEditorHost::FakeEditorHost(qint64 textId, MTextEditCacheDelegate *cache)
    : cache_(cache)
{
    setTextId(textId);
}

void FakeEditorHost::beginInsert()
{
    inserting_ = true;
}

void FakeEditorHost::endInsert()
{
    inserting_ = false;
    ++insertCount_;
}

} // namespace pennaro::test
