/*
 * Small constructors for the nodes the parser builds most often, plus fromCp, which turns one code
 * point into a QString. Each constructor sets only the kind, the atom class and the payload, and
 * leaves every other field at its default.
 */
#pragma once

// Helpers shared by the parser's files; included only by them.

#include <QString>

#include "mathnode.h"

namespace silk::mmath {

inline Node makeSymbol(char32_t cp, AtomType type)
{
    Node n;
    n.kind = Node::Symbol;
    n.cp = cp;
    n.type = type;
    return n;
}

inline Node makeSpace(qreal mu)
{
    Node n;
    n.kind = Node::Space;
    n.type = AtomType::None;
    n.amount = mu;
    return n;
}

inline Node makeGroup(NodeList list, AtomType type = AtomType::Ord)
{
    Node n;
    n.kind = Node::Group;
    n.type = type;
    n.lists.push_back(std::move(list));
    return n;
}

inline Node makeText(const QString &text)
{
    Node n;
    n.kind = Node::Text;
    n.text = text;
    return n;
}

inline QString fromCp(char32_t cp)
{
    // fromUcs4 reads uint values, so the char32_t is widened first; a code point above U+FFFF
    // comes back as a surrogate pair.
    const uint ucs4 = cp;
    return QString::fromUcs4(&ucs4, 1);
}

} // namespace silk::mmath
