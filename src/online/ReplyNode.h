#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

class QXmlStreamReader;

// A node that a reply reader needs and the reply lacks (an element without the text or child
// that a step reads): the reader's failure guard catches it.
class ReplyFault : public std::runtime_error
{
public:
    explicit ReplyFault(const char* what) : std::runtime_error(what) {}
};

// One node of an online-service reply document: an element with its child nodes, or a text.
// Text runs (character data and CDATA sections) between two tags make one text node; in an
// element that also holds elements, text of blanks and line ends only is layout and no node.
// A document nested deeper than MaxDepth elements is no reply of the service: it is refused
// while it is read, so no tree is ever deeper than that.
class ReplyNode
{
public:
    // The service's replies nest seven elements at most (response, data, item, value, a field
    // pair, its key or value, and a value's own elements in the settings).
    static constexpr int MaxDepth = 32;

    QString Name;  // the element's name; empty for a text
    QString Value; // the text of a text node
    bool IsText = false;
    QList<ReplyNode> Children;

    // The document element of `text`; nothing when the text is no well-formed XML document.
    static std::optional<ReplyNode> Parse(const QString& text);
    // The element whose start the reader stands on, read to its end (the reader then stands on
    // its end); the reader's error tells whether it was whole. An element holding more than
    // `depth` levels of elements, itself counted, raises the reader's error there.
    static ReplyNode ReadElement(QXmlStreamReader& xml, int depth = MaxDepth);
    // Whether a text is layout only (blanks and line ends).
    static bool IsLayout(QStringView text);

    // Whether the element is named `name`, letter case not counting.
    bool Is(const char* name) const;
    bool HasChildren() const { return !Children.isEmpty(); }
    // The first and the last child node; a ReplyFault when there is none.
    const ReplyNode& First() const;
    const ReplyNode& Last() const;
    // The element's text: the value of its first child node (empty when that is an element);
    // a ReplyFault when the element has no child node.
    QString Text() const;
    // As Text(), but empty for an element without child nodes.
    QString TextOrEmpty() const;

    // A field pair: its name is the text of its first child, its value the text of its last
    // child (empty when that child holds nothing). The name's lack is a ReplyFault.
    QString PairName() const { return First().Text(); }
    QString PairValue() const { return Last().TextOrEmpty(); }
};
