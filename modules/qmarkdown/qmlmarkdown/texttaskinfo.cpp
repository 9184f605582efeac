/*
 * Frees what a load holds, the tree first. The destructor calls release again.
 */
#include "texttaskinfo.h"

#include "qmlmarkdownloads.h"

#include "render/mrenderertree.h"
#include "render/mtextedithost.h"
#include "render/renderedpageslices.h"

namespace silk {

TextTaskInfo::TextTaskInfo(qint64 textId)
    : textId(textId)
{
}

TextTaskInfo::~TextTaskInfo()
{
    release();
}

void TextTaskInfo::release()
{
    tasks.clear();
    // The tree is nulled after destroy(), so a second release skips it.
    if (tree) {
        tree->destroy();
        tree = nullptr;
    }
    delegate.reset();
    host.reset();
    slices.reset();
    head.reset();
    scratch.reset();
}

} // namespace silk
