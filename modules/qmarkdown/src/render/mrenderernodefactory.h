#pragma once

// Makes the render node for an MNode by its type. Node classes are
// registered by type; a type without a registered class gets a plain
// MRendererNode. The factory copies the type's attributes and sets the
// node's type and tree; the class's creator reads whatever else it needs
// (a text node its text, a header its level) from the MNode.
//
// Trees are built on the page-load worker and on the main thread, so the
// table is locked.

#include <functional>
#include <mutex>
#include <unordered_map>

class MNode;
class MRendererNode;

namespace silk {
class MRendererTree;
}

class MRendererNodeFactory
{
public:
    using Creator = std::function<MRendererNode *(const MNode &node)>;

    // The process's factory, with the standard node classes registered.
    static MRendererNodeFactory &instance();

    // Replaces an earlier class of the same type and returns its creator.
    Creator registerNode(int type, Creator creator);
    void unregisterNode(int type);

    // Always returns a node, registered in the live-object registry under
    // its class name.
    MRendererNode *createRendererNode(silk::MRendererTree *tree, const MNode &node);

private:
    MRendererNodeFactory() = default;

    std::mutex mutex_;
    std::unordered_map<int, Creator> creators_;
};

// Registers the node classes of the block, span and formula nodes.
void registerStandardRendererNodes(MRendererNodeFactory &factory);
