#include "mhtmldom.h"

#include "mhtmlfastreader.h"
#include "mhtmlnesting.h"
#include "mhtmltreebuilder.h"

#include <QDebug>
#include <QString>
#include <QVector>

#include <gumbo.h>

#include <cctype>
#include <cstring>

namespace silk {

namespace {

const QByteArray &EmptyBytes()
{
    static const QByteArray empty;
    return empty;
}

} // namespace

const QByteArray &MHtmlNode::tag() const
{
    static const QByteArray text("#text");
    static const QByteArray comment("#comment");
    return kind_ == Element ? value_ : kind_ == Text ? text : comment;
}

const QByteArray &MHtmlNode::text() const
{
    return kind_ == Element ? EmptyBytes() : value_;
}

QByteArray MHtmlNode::attribute(const char *name) const
{
    // Asked for every element the writers meet: names told by their length
    // before their bytes.
    const int length = static_cast<int>(std::strlen(name));
    for (const auto &attribute : attributes()) {
        if (attribute.first.size() == length
            && std::memcmp(attribute.first.constData(), name, length) == 0)
            return attribute.second.isNull() ? QByteArray("") : attribute.second;
    }
    return QByteArray();
}

const MHtmlNode *MHtmlNode::previousSibling() const
{
    return parent_ && index_ > 0 ? parent_->children_[index_ - 1] : nullptr;
}

const MHtmlNode *MHtmlNode::nextSibling() const
{
    return parent_ && index_ + 1 < parent_->childCount_ ? parent_->children_[index_ + 1] : nullptr;
}

QByteArray MHtmlNode::innerText() const
{
    QByteArray joined;
    for (const MHtmlNode *child : children()) {
        if (child->kind_ == Text)
            joined += child->value_;
        else if (child->kind_ == Element)
            joined += child->innerText();
    }
    return joined;
}

namespace {

QByteArray PieceText(const GumboStringPiece &piece)
{
    return QByteArray(piece.data, static_cast<int>(piece.length));
}

// One array per name, shared by every node that has it: a page may hold
// hundreds of thousands of elements, and each copy would cost an allocation.
const QByteArray &SharedName(const char *name)
{
    return *new QByteArray(name); // lives as long as the program
}

QByteArray ElementName(const GumboElement &element)
{
    static const std::vector<const QByteArray *> known = [] {
        std::vector<const QByteArray *> names;
        for (int tag = 0; tag < GUMBO_TAG_UNKNOWN; ++tag)
            names.push_back(&SharedName(gumbo_normalized_tagname(GumboTag(tag))));
        return names;
    }();
    if (element.tag < GUMBO_TAG_UNKNOWN)
        return *known[element.tag];
    GumboStringPiece name = element.original_tag;
    gumbo_tag_from_original_text(&name);
    return PieceText(name).toLower();
}

// The parser's attribute names are lower case; the common ones are shared.
QByteArray AttributeName(const char *name)
{
    static const std::vector<const QByteArray *> common = [] {
        std::vector<const QByteArray *> names;
        for (const char *name : { "style", "class", "id", "href", "src", "alt", "title", "width",
                 "height", "align", "valign", "bgcolor", "type", "colspan", "rowspan", "border",
                 "cellspacing", "cellpadding", "name", "content", "value", "start", "checked",
                 "dir", "lang" })
            names.push_back(&SharedName(name));
        return names;
    }();
    for (const QByteArray *known : common) {
        if (*known == name)
            return *known;
    }
    return QByteArray(name);
}

bool WrittenSelfClosed(const GumboElement &element)
{
    const char *begin = element.original_tag.data;
    const char *end = begin + element.original_tag.length;
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    return end - begin >= 3 && *begin == '<' && end[-2] == '/' && end[-1] == '>';
}

// Whether the code point at `p` (UTF-8, `length` bytes) is a control
// character that HTML reads as U+FFFD where it is written raw: C0 controls
// other than white space, DEL and the C1 controls.
size_t ControlLength(const unsigned char *p, size_t length)
{
    const unsigned char c = p[0];
    if ((c >= 0x01 && c <= 0x08) || c == 0x0b || (c >= 0x0e && c <= 0x1f) || c == 0x7f)
        return 1;
    return c == 0xc2 && length > 1 && p[1] >= 0x80 && p[1] <= 0x9f ? 2 : 0;
}

// Text as the parser decoded it, but with every control character a
// character reference brought in ("&#22;") read as U+FFFD, as the same
// character written raw is: a page shows no control characters, and a
// character it holds must come back the same when its HTML is read again.
QByteArray ReadableText(const char *text, size_t length)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    QByteArray readable;
    size_t copied = 0;
    for (size_t i = 0; i < length; ++i) {
        const size_t control = ControlLength(bytes + i, length - i);
        if (control == 0)
            continue;
        readable.append(text + copied, static_cast<int>(i - copied)).append("\xEF\xBF\xBD");
        i += control - 1;
        copied = i + 1;
    }
    if (copied == 0)
        return QByteArray(text, static_cast<int>(length));
    return readable.append(text + copied, static_cast<int>(length - copied));
}

} // namespace

namespace {

MHtmlAttributes AttributesOf(const GumboElement &element)
{
    MHtmlAttributes attributes;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
        attributes.emplace_back(AttributeName(attribute->name),
            ReadableText(attribute->value, std::strlen(attribute->value)));
    }
    return attributes;
}

// The texts below an element in document order, without recursion.
QByteArray TextBelow(const GumboNode &element)
{
    QByteArray text;
    std::vector<const GumboNode *> pending { &element };
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            const GumboVector &children = node->v.element.children;
            for (unsigned i = children.length; i > 0; --i)
                pending.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
        } else if (node->type != GUMBO_NODE_COMMENT && node->type != GUMBO_NODE_DOCUMENT) {
            text += ReadableText(node->v.text.text, std::strlen(node->v.text.text));
        }
    }
    return text;
}

// Copies gumbo's nodes below `children` (the top level) in document order,
// without recursion; the only place that knows the parser library.
void CopyNodes(const GumboVector &topLevel, MHtmlTreeBuilder *builder)
{
    std::vector<std::pair<const GumboVector *, unsigned>> open { { &topLevel, 0 } };
    while (!open.empty()) {
        auto &[children, next] = open.back();
        if (next == children->length) {
            open.pop_back();
            if (!open.empty())
                builder->endElement();
            continue;
        }
        const GumboNode &node = *static_cast<const GumboNode *>(children->data[next++]);
        switch (node.type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            // The nesting pass keeps the parser's tree far shallower than
            // this; should it ever be deeper, the rest stays as its text.
            if (open.size() >= size_t(kMaxTreeDepth)) {
                builder->text(TextBelow(node));
                break;
            }
            builder->startElement(ElementName(node.v.element), AttributesOf(node.v.element),
                WrittenSelfClosed(node.v.element));
            open.emplace_back(&node.v.element.children, 0);
            break;
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            builder->text(ReadableText(node.v.text.text, std::strlen(node.v.text.text)));
            break;
        case GUMBO_NODE_COMMENT:
            builder->comment(QByteArray(node.v.text.text));
            break;
        case GUMBO_NODE_DOCUMENT:
            break;
        }
    }
}

} // namespace

namespace {

MHtmlNestingResult Bounded(const QByteArray &utf8)
{
    MHtmlNestingResult bounded = limitHtmlNesting(utf8, MHtmlNestingLimits());
    if (bounded.escapedTags > 0)
        qWarning() << "[MHtmlDom]" << bounded.escapedTags
                   << "tags nested past the limit are kept as text";
    return bounded;
}

// The HTML5 parser's tree of HTML within the nesting bound.
MHtmlTree Html5ParseBounded(const MHtmlNestingResult &bounded, bool fragment)
{
    GumboOptions options = kGumboDefaultOptions;
    // Errors are not read, and collecting them costs time and memory in
    // proportion to the depth of the tree for every one of them.
    options.max_errors = 0;
    if (fragment) {
        options.fragment_context = GUMBO_TAG_DIV;
        options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    }
    GumboOutput *output = gumbo_parse_with_options(
        &options, bounded.html.constData(), static_cast<size_t>(bounded.html.size()));
    MHtmlTreeBuilder builder;
    if (!output)
        return builder.take();
    // A fragment parse puts the fragment's nodes under a synthetic html
    // element.
    if (fragment && output->root && output->root->type == GUMBO_NODE_ELEMENT)
        CopyNodes(output->root->v.element.children, &builder);
    else if (!fragment && output->document)
        CopyNodes(output->document->v.document.children, &builder);
    gumbo_destroy_output(&options, output);
    return builder.take();
}

MHtmlTree Html5Parse(const QByteArray &utf8, bool fragment)
{
    return Html5ParseBounded(Bounded(utf8), fragment);
}

MHtmlTree Parse(const QByteArray &utf8, bool fragment)
{
    // What the module wrote itself is read without the HTML5 parser.
    if (auto read = MHtmlFastReader::read(utf8, fragment))
        return read;
    // So is what the nesting bound made well nested by writing out the end
    // tags HTML leaves implicit (paragraphs, formatting left open): the
    // parser's tree of it costs many times the tree read here.
    const MHtmlNestingResult bounded = Bounded(utf8);
    if (bounded.html.constData() != utf8.constData()) {
        if (auto read = MHtmlFastReader::read(bounded.html, fragment))
            return read;
    }
    return Html5ParseBounded(bounded, fragment);
}

} // namespace

MHtmlTree parseHtmlWithHtml5ParserForTesting(const QByteArray &utf8, bool fragment)
{
    return Html5Parse(utf8, fragment);
}

MHtmlTree parseHtmlFragment(const QByteArray &utf8)
{
    return Parse(utf8, true);
}

namespace {

// Hands the nodes below `root` to `sink` in document order, without
// recursion.
void HandOn(const MHtmlNode &root, MHtmlSink *sink)
{
    std::vector<std::pair<const MHtmlNode *, size_t>> open { { &root, 0 } };
    while (!open.empty()) {
        auto &[node, next] = open.back();
        if (next == node->children().size()) {
            open.pop_back();
            if (!open.empty())
                sink->endElement();
            continue;
        }
        const MHtmlNode &child = *node->children()[next++];
        if (child.kind() == MHtmlNode::Text) {
            sink->text(child.text());
        } else if (child.kind() == MHtmlNode::Comment) {
            sink->comment(child.text());
        } else if (child.kind() == MHtmlNode::Element) {
            const MHtmlAttributeList attributes = child.attributes();
            sink->startElement(child.tag(), MHtmlAttributes(attributes.begin(), attributes.end()),
                child.selfClosed());
            open.emplace_back(&child, 0);
        }
    }
}

} // namespace

void readHtmlFragment(const QByteArray &utf8, MHtmlSink *sink)
{
    if (MHtmlFastReader::read(utf8, true, sink))
        return;
    sink->restart();
    HandOn(*Html5Parse(utf8, true), sink);
}

bool isCharacterReference(const QByteArray &utf8)
{
    const auto fragment = Parse(utf8, true);
    const QByteArray decoded = fragment->innerText();
    // A reference stands for one or two code points.
    return decoded != utf8 && !decoded.isEmpty() && QString::fromUtf8(decoded).toUcs4().size() <= 2;
}

bool isCharacterReferenceText(const uint8_t *utf8, size_t size)
{
    return isCharacterReference(
        QByteArray(reinterpret_cast<const char *>(utf8), static_cast<int>(size)));
}

MHtmlTree parseHtmlDocument(const QByteArray &utf8)
{
    return Parse(utf8, false);
}

struct MHtmlPieceReader::State
{
    MHtmlTreeBuilder tree { MHtmlTreeBuilder::Texts::Kept };
    MHtmlFastReader::Pieces pieces { &tree };
};

MHtmlPieceReader::MHtmlPieceReader()
    : state_(std::make_unique<State>())
{
}

MHtmlPieceReader::~MHtmlPieceReader() = default;

bool MHtmlPieceReader::read(const char *utf8, int size)
{
    return state_->pieces.read(utf8, size);
}

MHtmlTree MHtmlPieceReader::take()
{
    return state_->pieces.finish() ? state_->tree.take() : MHtmlTree();
}

struct MHtmlElementReader::State
{
    MHtmlTreeBuilder tree { MHtmlTreeBuilder::Texts::Kept };
    MHtmlFastReader::Elements elements { &tree };
};

MHtmlElementReader::MHtmlElementReader()
    : state_(std::make_unique<State>())
{
}

MHtmlElementReader::~MHtmlElementReader() = default;

bool MHtmlElementReader::start(
    std::string_view tag, MHtmlAttributes &&attributes, bool selfClosed, int attributeBytes)
{
    return state_->elements.start(tag, std::move(attributes), selfClosed, attributeBytes);
}

bool MHtmlElementReader::end(std::string_view tag)
{
    return state_->elements.end(tag);
}

bool MHtmlElementReader::text(const char *utf8, int size)
{
    return state_->elements.text(utf8, size);
}

MHtmlTree MHtmlElementReader::take()
{
    return state_->elements.finish() ? state_->tree.take() : MHtmlTree();
}

void MHtmlElementReader::handOnParts(
    std::function<bool(const MHtmlNode &before, const QByteArray &nextTag)> splits,
    std::function<void(MHtmlTree part)> takePart, size_t partNodes)
{
    state_->tree.handOnParts(std::move(splits), std::move(takePart), partNodes);
}

bool acceptOutsideInput(qint64 bytes, const char *what)
{
    if (bytes <= kMaxOutsideInputBytes)
        return true;
    qWarning().noquote() << QStringLiteral("[MHtmlDom] %1 refused: %2 bytes, at most %3")
                                .arg(QLatin1String(what))
                                .arg(bytes)
                                .arg(kMaxOutsideInputBytes);
    return false;
}

} // namespace silk
