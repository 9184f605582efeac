#include "mrenderernodefactory.h"

// The block, span and formula node classes register here as they are
// written; until then their types render as plain flow.
void registerStandardRendererNodes(MRendererNodeFactory &)
{
}
