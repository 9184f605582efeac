/*
 * Fills a render-node factory with one creator per markdown node type, block types first and
 * inline ones after. Most creators ignore the source node. Header creators derive the level from
 * the node type, and the text creator passes the node's text on.
 */
#include "mrenderernodefactory.h"

#include "dom/mhtmldom.h"
#include "mnode.h"
#include "mrendererblocknodes.h"
#include "mrendererimagenode.h"
#include "mrenderermathlocalnode.h"
#include "mrendererspannodes.h"

namespace {

// The creator discards the MNode, so the render node is built by its default constructor and takes
// nothing from the source node.
template <typename Node> void RegisterPlain(MRendererNodeFactory &factory, int type)
{
    factory.registerNode(type, [](const MNode &) { return new Node(); });
}

} // namespace

void registerStandardRendererNodes(MRendererNodeFactory &factory)
{
    RegisterPlain<MRendererPreNode>(factory, MNodePre);
    RegisterPlain<MRendererBlockQuoteNode>(factory, MNodeBlockQuote);
    // The level is the node type less 4. This relies on the six header types being consecutive,
    // and on that offset holding for each of them.
    for (int type = MNodeHeader1; type <= MNodeHeader6; ++type) {
        factory.registerNode(
            type, [](const MNode &node) { return new MRendererHeaderNode(node.type() - 4); });
    }
    RegisterPlain<MRendererHRuleNode>(factory, MNodeHRule);
    RegisterPlain<MRendererListNode>(factory, MNodeList);
    RegisterPlain<MRendererListItemNode>(factory, MNodeListItem);
    RegisterPlain<MRendererParagraphNode>(factory, MNodeParagraph);
    RegisterPlain<MRendererTableNode>(factory, MNodeTable);
    RegisterPlain<MRendererTableHeaderNode>(factory, MNodeTableHeader);
    RegisterPlain<MRendererTableHeaderCellNode>(factory, MNodeTableHeaderCell);
    RegisterPlain<MRendererTableBodyNode>(factory, MNodeTableBody);
    RegisterPlain<MRendererTableRowNode>(factory, MNodeTableRow);
    RegisterPlain<MRendererTableCellNode>(factory, MNodeTableCell);

    RegisterPlain<MRendererCodeNode>(factory, MNodeCode);
    RegisterPlain<MRendererDoubleEmphasisNode>(factory, MNodeDoubleEmphasis);
    RegisterPlain<MRendererEmphasisNode>(factory, MNodeEmphasis);
    RegisterPlain<MRendererUnderlineNode>(factory, MNodeUnderline);
    RegisterPlain<MRendererQuoteNode>(factory, MNodeQuote);
    RegisterPlain<MRendererImageNode>(factory, MNodeImage);
    RegisterPlain<MRendererLineBreakNode>(factory, MNodeLineBreak);
    RegisterPlain<MRendererEscapeNode>(factory, MNodeEscape);
    RegisterPlain<MRendererLinkNode>(factory, MNodeLink);
    RegisterPlain<MRendererStrikeThroughNode>(factory, MNodeStrikeThrough);
    RegisterPlain<MRendererMathLocalNode>(factory, MNodeMathLocal);
    RegisterPlain<MRendererRawHtmlNode>(factory, MNodeRawHtml);
    // Text is the one registered type whose render node receives the node's content, converted by
    // silk::utf8Text.
    factory.registerNode(MNodeText,
        [](const MNode &node) { return new MRendererTextNode(silk::utf8Text(node.text())); });
}
