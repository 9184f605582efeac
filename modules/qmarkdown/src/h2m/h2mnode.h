#pragma once

// The converter nodes: one per HTML node, chosen by tag and style, made and
// deleted during the walk. Each writes its markdown in `begin` (before the
// node's children), `text` and `end` (after them).

#include <QString>

#include <cstddef>
#include <vector>

namespace silk {
class MHtmlNode;
}
struct H2MState;

class H2MNode
{
public:
    H2MNode(H2MNode *parent, const silk::MHtmlNode *htmlNode);
    virtual ~H2MNode();
    H2MNode(const H2MNode &) = delete;
    // A walk makes and deletes a node per HTML node: their memory is kept
    // and used again (see h2mnode.cpp).
    static void *operator new(std::size_t size);
    static void operator delete(void *memory, std::size_t size);
    H2MNode &operator=(const H2MNode &) = delete;

    virtual void begin(H2MState &state);
    virtual void text(H2MState &state);
    virtual void end(H2MState &state);
    // Document content: never moves the mark.
    virtual void append(H2MState &state, const QString &text);
    // Markdown syntax: moves the mark when written before it.
    virtual void appendText(H2MState &state, const QString &text);

    H2MNode *parent() const { return parent_; }
    const QByteArray &tag() const;
    const silk::MHtmlNode *htmlNode() const { return htmlNode_; }

protected:
    QString attribute(const char *name) const;

private:
    H2MNode *parent_;
    const silk::MHtmlNode *htmlNode_;
};

// The node class for an HTML node; the caller deletes it.
H2MNode *createH2MNode(const silk::MHtmlNode *htmlNode, H2MState &state, H2MNode *parent);

// The value of `key` in an inline style text ("a: 1; b: 2"), trimmed; empty
// when the key is absent.
QString styleValue(const QString &style, const QString &key);
