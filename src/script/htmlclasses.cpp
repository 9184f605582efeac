// The classes HtmlParser and HtmlNode: an HTML5 parser for scripts and the
// element tree it returns (htmltree.h).
#include "htmltree.h"
#include "luabinding.h"
#include "scriptlibraries_p.h"

#include <QDebug>

#include <cmath>
#include <memory>

namespace silk::script {

namespace {

constexpr const char *kParser = "HtmlParser";
constexpr const char *kNode = "HtmlNode";

// What an HtmlNode box points at. Every node of a tree shares the tree, so
// the tree lives while any of its boxes does; Destroy frees its content at
// once and leaves the boxes holding an emptied tree, which they report as an
// invalid self.
struct NodeHandle
{
    std::shared_ptr<HtmlTree> tree;
    int node;
};

// `last` is the highest argument index allowed. A destroyed tree is reported as an invalid self
// before the argument count is checked.
NodeHandle *CheckNode(lua_State *L, const char *method, int last = 1)
{
    auto *handle = CheckSelf<NodeHandle>(L, kNode, method);
    if (handle->tree->isDestroyed())
        RaiseInvalidSelf(L, method);
    CheckNoMore(L, last, method);
    return handle;
}

void PushNode(lua_State *L, const std::shared_ptr<HtmlTree> &tree, int node)
{
    // The box is pushed holding null and filled afterwards; `CollectNode` deletes a null pointer
    // harmlessly.
    void **box = PushBox(L, kNode, nullptr);
    *box = new NodeHandle { tree, node };
}

// A null answer (no such attribute or tag) reaches the script as nil, not as an empty string.
int PushOptional(lua_State *L, const char *text)
{
    if (text)
        lua_pushstring(L, text);
    else
        lua_pushnil(L);
    return 1;
}

int CollectNode(lua_State *L)
{
    auto **box = static_cast<void **>(lua_touserdata(L, 1));
    // The pointer is cleared after the delete, so a second collection of the same box deletes
    // nothing.
    delete static_cast<NodeHandle *>(*box);
    *box = nullptr;
    return 0;
}

int Parse(lua_State *L)
{
    // Argument 1 must be the class table, as in `HtmlParser:Parse(html)`; the HTML is argument 2.
    CheckClassTable(L, kParser, "Parse");
    std::size_t length = 0;
    const char *html = CheckString(L, 2, "Parse", &length);
    CheckNoMore(L, 2, "Parse");
    void **box = PushBox(L, kNode, nullptr);
    *box = new NodeHandle { HtmlTree::Parse(html, length), HtmlTree::kRoot };
    return 1;
}

int GetChildrenCount(lua_State *L)
{
    const NodeHandle *self = CheckNode(L, "GetChildrenCount");
    PushNumber(L, self->tree->childCount(self->node));
    return 1;
}

int GetChild(lua_State *L)
{
    const NodeHandle *self = CheckNode(L, "GetChild", 2);
    // Indices are cut towards zero, as an integer conversion does: 0.9 is 0.
    const double index = std::trunc(CheckNumber(L, 2, "GetChild"));
    // Example: 3.7 becomes 3; -0.5 becomes -0, which passes `>= 0` and reads child 0. Values from
    // 2^31 up, and negative ones, become -1, as does any index the tree rejects, and push nil.
    const int child = index >= 0 && index < 2147483648.0
        ? self->tree->child(self->node, static_cast<long long>(index))
        : -1;
    if (child < 0)
        lua_pushnil(L);
    else
        PushNode(L, self->tree, child);
    return 1;
}

int GetNodeType(lua_State *L)
{
    const NodeHandle *self = CheckNode(L, "GetNodeType");
    // 0 for the root, 1 for any other node.
    PushNumber(L, self->tree->isRoot(self->node) ? 0 : 1);
    return 1;
}

int GetStart(lua_State *L)
{
    const NodeHandle *self = CheckNode(L, "GetStart");
    PushNumber(L, static_cast<double>(self->tree->start(self->node)));
    return 1;
}

int GetEnd(lua_State *L)
{
    const NodeHandle *self = CheckNode(L, "GetEnd");
    PushNumber(L, static_cast<double>(self->tree->end(self->node)));
    return 1;
}

int Destroy(lua_State *L)
{
    const NodeHandle *self = CheckNode(L, "Destroy");
    // On a non-root node this only warns and the tree stays usable.
    if (self->tree->isRoot(self->node))
        self->tree->destroy();
    else
        qWarning() << "[HtmlNode]only the root node can destroy the html tree";
    return 0;
}

int GetRootHtml(lua_State *L)
{
    const NodeHandle *self = CheckNode(L, "GetRootHtml");
    // The whole parsed source, whichever node asks.
    const std::string &source = self->tree->source();
    lua_pushlstring(L, source.data(), source.size());
    return 1;
}

// Pushes what `read` gives for the node; the text is released before a
// failed push is raised.
int PushTreeText(lua_State *L, const char *method, std::string (HtmlTree::*read)(int) const)
{
    const NodeHandle *self = CheckNode(L, method);
    bool pushed = false;
    {
        // The block frees the string before `lua_error`, which never returns and would skip its
        // destructor.
        const std::string text = (self->tree.get()->*read)(self->node);
        pushed = TryPushString(L, text.data(), text.size());
    }
    return pushed ? 1 : lua_error(L);
}

int GetCleanText(lua_State *L)
{
    return PushTreeText(L, "GetCleanText", &HtmlTree::cleanText);
}

int GetHtml(lua_State *L)
{
    return PushTreeText(L, "GetHtml", &HtmlTree::html);
}

int GetId(lua_State *L)
{
    const NodeHandle *self = CheckNode(L, "GetId");
    return PushOptional(L, self->tree->attribute(self->node, "id"));
}

int GetTag(lua_State *L)
{
    const NodeHandle *self = CheckNode(L, "GetTag");
    return PushOptional(L, self->tree->tag(self->node));
}

int GetClass(lua_State *L)
{
    const NodeHandle *self = CheckNode(L, "GetClass");
    return PushOptional(L, self->tree->attribute(self->node, "class"));
}

int GetAttr(lua_State *L)
{
    const NodeHandle *self = CheckNode(L, "GetAttr", 2);
    // Read after `CheckNode` has allowed exactly two arguments.
    const char *name = CheckString(L, 2, "GetAttr");
    return PushOptional(L, self->tree->attribute(self->node, name));
}

} // namespace

void DeclareHtmlClasses(lua_State *L)
{
    static const luaL_Reg parserMethods[] = {
        { "Parse", Parse },
        { nullptr, nullptr },
    };
    static const luaL_Reg nodeMethods[] = {
        { "GetChildrenCount", GetChildrenCount },
        { "GetChild", GetChild },
        { "GetNodeType", GetNodeType },
        { "GetStart", GetStart },
        { "GetEnd", GetEnd },
        { "Destroy", Destroy },
        { "GetRootHtml", GetRootHtml },
        { "GetCleanText", GetCleanText },
        { "GetHtml", GetHtml },
        { "GetId", GetId },
        { "GetTag", GetTag },
        { "GetClass", GetClass },
        { "GetAttr", GetAttr },
        { nullptr, nullptr },
    };
    DeclareClass(L, kParser, parserMethods);
    // Only node boxes own heap memory, so only this class gets a collector.
    DeclareClass(L, kNode, nodeMethods, &CollectNode);
}

} // namespace silk::script
