#include "mhtmltreebuilder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace silk {

namespace {

// Runs of items handed out one after another from blocks, freed together.
template <typename T, size_t kBlock>
class Blocks
{
public:
    T *allocate(size_t size)
    {
        if (size > kBlock / 8) { // a long run gets a block of its own
            blocks_.push_back(std::make_unique<T[]>(size));
            return blocks_.back().get();
        }
        if (size > freeSize_) {
            blocks_.push_back(std::make_unique<T[]>(kBlock));
            free_ = blocks_.back().get();
            freeSize_ = kBlock;
        }
        T *run = free_;
        free_ += size;
        freeSize_ -= size;
        return run;
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    T *free_ = nullptr;
    size_t freeSize_ = 0;
};

// Items made one at a time, in blocks that double in size up to kLast: a
// small fragment costs a small block, a page's hundred thousand nodes a
// hundred blocks rather than ten thousand.
template <typename T, size_t kFirst, size_t kLast>
class GrowingBlocks
{
public:
    T &add()
    {
        if (free_ == 0) {
            const size_t size = blocks_.empty() ? kFirst : std::min(2 * size_, kLast);
            blocks_.push_back(std::make_unique<T[]>(size));
            next_ = blocks_.back().get();
            free_ = size_ = size;
        }
        --free_;
        return *next_++;
    }
    T &front() { return blocks_.front()[0]; }
    const T &front() const { return blocks_.front()[0]; }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    T *next_ = nullptr;
    size_t free_ = 0;
    size_t size_ = 0;
};

// Texts kept in blocks of bytes, each behind a header that marks it static
// for Qt's sharing, as a literal's is: an array made of it views the block
// and is never counted nor freed, one block is freed for a few thousand
// texts.
class TextBlocks
{
public:
    QByteArray keep(const char *bytes, int size)
    {
        const size_t room = (sizeof(QByteArrayData) + size_t(size) + 1 + 7) & ~size_t(7);
        char *at = take(room);
        auto *header = new (at) QByteArrayData {
            Q_REFCOUNT_INITIALIZE_STATIC, size, 0, 0, sizeof(QByteArrayData)
        };
        char *data = at + sizeof(QByteArrayData);
        std::memcpy(data, bytes, size_t(size));
        data[size] = '\0';
        return QByteArray(QByteArrayDataPtr { header });
    }

private:
    static constexpr size_t kFirst = 4096;
    static constexpr size_t kLast = 64 * 1024;

    char *take(size_t room)
    {
        if (room > free_) {
            size_ = blocks_.empty() ? kFirst : std::min(2 * size_, kLast);
            // A text longer than a block gets one of its own; the block
            // being filled stays in use.
            const size_t size = std::max(size_, room);
            blocks_.push_back(std::make_unique<std::max_align_t[]>(
                (size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)));
            char *block = reinterpret_cast<char *>(blocks_.back().get());
            if (size != size_)
                return block;
            next_ = block;
            free_ = size;
        }
        char *at = next_;
        next_ += room;
        free_ -= room;
        return at;
    }

    std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
    char *next_ = nullptr;
    size_t free_ = 0;
    size_t size_ = 0;
};

} // namespace

struct MHtmlTree::Store
{
    // When the builder keeps texts; freed last, as the nodes' arrays look
    // at their headers as they go.
    TextBlocks texts;
    GrowingBlocks<MHtmlNode, 16, 1024> nodes; // the root first
    Blocks<const MHtmlNode *, 2048> children;
    Blocks<MHtmlAttribute, 256> attributes;
};

MHtmlTree::MHtmlTree() = default;
MHtmlTree::~MHtmlTree() = default;
MHtmlTree::MHtmlTree(MHtmlTree &&other) noexcept = default;
MHtmlTree &MHtmlTree::operator=(MHtmlTree &&other) noexcept = default;

const MHtmlNode *MHtmlTree::get() const
{
    return store_ ? &store_->nodes.front() : nullptr;
}

MHtmlTreeBuilder::MHtmlTreeBuilder(Texts texts)
    : keepsTexts_(texts == Texts::Kept)
{
    restart();
}

MHtmlTreeBuilder::~MHtmlTreeBuilder() = default;

void MHtmlTreeBuilder::restart()
{
    tree_.store_ = std::make_unique<MHtmlTree::Store>();
    nodesInPart_ = 0;
    open_.assign(1, &tree_.store_->nodes.add());
    children_.resize(1);
    children_[0].clear();
}

MHtmlNode *MHtmlTreeBuilder::append(MHtmlNode::Kind kind, const QByteArray &value)
{
    ++nodesInPart_;
    MHtmlNode &node = tree_.store_->nodes.add();
    node.kind_ = kind;
    node.value_ = value;
    node.parent_ = open_.back();
    std::vector<const MHtmlNode *> &siblings = children_[open_.size() - 1];
    node.index_ = static_cast<quint32>(siblings.size());
    siblings.push_back(&node);
    return &node;
}

void MHtmlTreeBuilder::startElement(
    const QByteArray &tag, MHtmlAttributes &&attributes, bool selfClosed)
{
    if (splitsBefore(tag))
        handOnPart();
    MHtmlNode *node = append(MHtmlNode::Element, tag);
    node->selfClosed_ = selfClosed;
    if (!attributes.empty()) {
        MHtmlAttribute *kept = tree_.store_->attributes.allocate(attributes.size());
        std::move(attributes.begin(), attributes.end(), kept);
        node->attributes_ = kept;
        node->attributeCount_ = static_cast<quint32>(attributes.size());
    }
    open_.push_back(node);
    if (children_.size() < open_.size())
        children_.emplace_back();
    else
        children_[open_.size() - 1].clear();
}

void MHtmlTreeBuilder::endElement()
{
    close(open_.size() - 1);
    open_.pop_back();
}

void MHtmlTreeBuilder::text(const QByteArray &utf8)
{
    // The line feed that lays out every block of an export is one array.
    static const QByteArray lineFeed("\n");
    if (!keepsTexts_)
        append(MHtmlNode::Text, utf8);
    else if (utf8.size() == 1 && utf8.at(0) == '\n')
        append(MHtmlNode::Text, lineFeed);
    else
        append(MHtmlNode::Text, tree_.store_->texts.keep(utf8.constData(), utf8.size()));
}

void MHtmlTreeBuilder::comment(const QByteArray &utf8)
{
    append(MHtmlNode::Comment, utf8);
}

void MHtmlTreeBuilder::close(size_t depth)
{
    std::vector<const MHtmlNode *> &list = children_[depth];
    if (list.empty())
        return;
    const MHtmlNode **kept = tree_.store_->children.allocate(list.size());
    std::copy(list.begin(), list.end(), kept);
    open_[depth]->children_ = kept;
    open_[depth]->childCount_ = static_cast<quint32>(list.size());
    list.clear();
}

void MHtmlTreeBuilder::handOnParts(PartSplit splits, PartTaker takePart, size_t partNodes)
{
    partNodes_ = partNodes;
    splits_ = std::move(splits);
    takePart_ = std::move(takePart);
}

bool MHtmlTreeBuilder::splitsBefore(const QByteArray &tag) const
{
    if (!splits_ || nodesInPart_ < partNodes_ || open_.size() != 3 || open_[1]->tag() != "html"
        || open_[2]->tag() != "body")
        return false;
    const std::vector<const MHtmlNode *> &blocks = children_[2];
    const auto before = std::find_if(blocks.rbegin(), blocks.rend(),
        [](const MHtmlNode *node) { return node->isElement(); });
    return before != blocks.rend() && splits_(**before, tag);
}

void MHtmlTreeBuilder::handOnPart()
{
    const MHtmlNode &html = *open_[1];
    const MHtmlNode &body = *open_[2];
    for (size_t depth = open_.size(); depth-- > 0;)
        close(depth);
    MHtmlTree part = std::move(tree_);
    restart();
    for (const MHtmlNode *element : { &html, &body }) {
        const MHtmlAttributeList attributes = element->attributes();
        startElement(element->tag(), MHtmlAttributes(attributes.begin(), attributes.end()),
            element->selfClosed());
    }
    takePart_(std::move(part));
}

MHtmlTree MHtmlTreeBuilder::take()
{
    while (!open_.empty()) {
        close(open_.size() - 1);
        open_.pop_back();
    }
    return std::move(tree_);
}

} // namespace silk
