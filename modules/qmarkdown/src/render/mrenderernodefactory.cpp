/*
 * The factory is a lazily built singleton holding a mutex-guarded table of creators keyed by MNode
 * type. createRendererNode() looks up the creator under the lock, runs it outside the lock and
 * falls back to a plain node. It then registers the node for debugging when tracking is on, copies
 * the type's listed attributes, and sets the node's type and tree.
 */
#include "mrenderernodefactory.h"

#include "debugobjectregistry.h"
#include "mnode.h"
#include "mrenderernode.h"

#include <QVariant>

namespace {

// The MNode attributes each node type carries over.
std::vector<const char *> CopiedProperties(int type)
{
    switch (type) {
    case MNodeList:
        return { "sort", "start" };
    case MNodePre:
        return { "frontMatter", "htmlBlock" };
    case MNodeCode:
        return { "language", "info" };
    case MNodeImage:
        return { "src", "alt", "title" };
    case MNodeLink:
        return { "href", "title", "spaced" };
    case MNodeMathLocal:
        return { "type", "latex" };
    case MNodeLineBreak:
        return { "hard" };
    case MNodeTableHeaderCell:
    case MNodeTableCell:
        return { "align" };
    default:
        return {};
    }
}

} // namespace

MRendererNodeFactory &MRendererNodeFactory::instance()
{
    // The static is initialised once, even under concurrent first calls, and is never deleted; the
    // standard classes are registered before any caller receives the factory.
    static MRendererNodeFactory *factory = [] {
        auto *made = new MRendererNodeFactory();
        registerStandardRendererNodes(*made);
        return made;
    }();
    return *factory;
}

MRendererNodeFactory::Creator MRendererNodeFactory::registerNode(int type, Creator creator)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] inserts an empty creator for a new type, so the swap returns an empty creator
    // when none was registered before.
    std::swap(creators_[type], creator);
    return creator;
}

void MRendererNodeFactory::unregisterNode(int type)
{
    std::lock_guard<std::mutex> lock(mutex_);
    creators_.erase(type);
}

MRendererNode *MRendererNodeFactory::createRendererNode(
    silk::MRendererTree *tree, const MNode &node)
{
    Creator creator;
    {
        // The creator is copied under the lock and called after it is released; a creator that
        // called registerNode() while the lock was held would block on the non-recursive mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = creators_.find(node.type());
        if (it != creators_.end())
            creator = it->second;
    }
    MRendererNode *made = creator ? creator(node) : nullptr;
    // A creator that returns null also falls back to the plain node.
    if (!made)
        made = new MRendererNode();
    // The class name is made only for a registry that keeps it.
    if (DebugObjectRegistry::tracking()) {
        DebugObjectRegistry::registerDebugObject(
            made, QString::fromLatin1(made->metaObject()->className()));
    }
    for (const char *name : CopiedProperties(node.type())) {
        const QVariant value = node.property(name);
        // An attribute the MNode lacks is not set, so property() on the node returns an invalid
        // QVariant.
        if (value.isValid())
            made->setProperty(name, value);
    }
    // Set after the creator has run, so a node's constructor still sees type 0 and a null tree.
    made->nodeType_ = node.type();
    made->tree_ = tree;
    return made;
}
