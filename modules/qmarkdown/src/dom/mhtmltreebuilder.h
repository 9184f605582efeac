#pragma once

// Builds an MHtmlTree from its nodes in document order, as a reader meets
// them: the one place that makes nodes. Nodes, child lists and attribute
// lists go into blocks the tree keeps, so a node costs no allocation of its
// own and no more than its fields.
//
// Included only by the HTML readers (mhtmldom.cpp, mhtmlfastreader.cpp).

#include "mhtmldom.h"

#include <QByteArray>

#include <functional>
#include <vector>

namespace silk {

class MHtmlTreeBuilder : public MHtmlSink
{
public:
    // Texts::Shared: a text node shares the array the reader hands on.
    // Texts::Kept: the tree copies every text into blocks of its own, one
    // allocation for thousands of texts, and an array a text node holds
    // views the tree's memory (MHtmlNode::text()); for readers that decode
    // each text into the same array.
    enum class Texts { Shared, Kept };
    explicit MHtmlTreeBuilder(Texts texts = Texts::Shared);
    ~MHtmlTreeBuilder() override;

    void startElement(const QByteArray &tag, MHtmlAttributes &&attributes, bool selfClosed) override;
    void endElement() override;
    void text(const QByteArray &utf8) override;
    void comment(const QByteArray &utf8) override;
    // Starts an empty tree again.
    void restart() override;

    // The tree; elements still open end here.
    MHtmlTree take();

    // See MHtmlElementReader::handOnParts().
    using PartSplit = std::function<bool(const MHtmlNode &before, const QByteArray &nextTag)>;
    using PartTaker = std::function<void(MHtmlTree part)>;
    void handOnParts(PartSplit splits, PartTaker takePart, size_t partNodes);

private:
    MHtmlNode *append(MHtmlNode::Kind kind, const QByteArray &value);
    // Hands the children gathered for the open element at `depth` to it.
    void close(size_t depth);
    // Whether the document is handed on before an element `tag` that is to
    // begin in the body.
    bool splitsBefore(const QByteArray &tag) const;
    // Hands the tree read so far on and goes on with one whose html and body
    // are copies of these.
    void handOnPart();

    MHtmlTree tree_;
    const bool keepsTexts_;
    // The open elements, the root first, and the children each has so far;
    // the lists of closed levels keep their room for the next element.
    std::vector<MHtmlNode *> open_;
    std::vector<std::vector<const MHtmlNode *>> children_;
    PartSplit splits_;
    PartTaker takePart_;
    size_t partNodes_ = 0;
    size_t nodesInPart_ = 0;
};

} // namespace silk
