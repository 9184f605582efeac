#pragma once

#include <QString>

class MNode;

namespace pennaro::test {

// One line per node below the root, indented two spaces per level:
// "<type> <tag>", then the node's attributes as name=value in a fixed order
// and its text, quoted, with line feeds written \n.
QString dumpNodeTree(const MNode *root);

} // namespace pennaro::test
