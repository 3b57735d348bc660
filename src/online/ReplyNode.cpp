/*
 * Turns the text of a reply into a tree of nodes, without recursion. Parse finds the document
 * element and ReadElement builds it, keeping the elements still open in a list and moving each
 * finished one into its parent. Too deep a nesting is raised as the XML reader's own error, so
 * Parse needs one check for that and for malformed XML. The accessors throw ReplyFault where a
 * child they need is missing.
 */
#include "online/ReplyNode.h"

#include <QXmlStreamReader>

namespace {

// Works on a closed element, since only then is it known whether elements stand beside the text.
// Blanks that are an element's whole content stay as its value; the line ends between two "item"
// elements go.
void dropLayoutText(ReplyNode& element)
{
    bool hasElements = false;
    for (const ReplyNode& child : element.Children)
        hasElements = hasElements || !child.IsText;
    if (!hasElements)
        return;
    element.Children.removeIf([](const ReplyNode& child) { return child.IsText && ReplyNode::IsLayout(child.Value); });
}

// The names of a reply repeat ("item", "key", "value"): each is kept once.
QString sharedName(QStringView name)
{
    // One list for each thread, so no lock is needed. It stops growing at 64 names; a later new
    // name is still returned, but not shared.
    static thread_local QList<QString> names;
    for (const QString& known : std::as_const(names))
        if (known == name)
            return known;
    const QString made = name.toString();
    if (names.size() < 64)
        names.append(made);
    return made;
}

} // namespace

bool ReplyNode::IsLayout(QStringView text)
{
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    return true;
}

ReplyNode ReplyNode::ReadElement(QXmlStreamReader& xml, int depth)
{
    QList<ReplyNode> open; // the elements from this one down to the current one
    ReplyNode top;
    top.Name = sharedName(xml.name());
    open.append(std::move(top));
    if (depth < 1)
        xml.raiseError(QStringLiteral("The reply is nested too deeply."));
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The document element counts as one: with a depth of 2 it may hold elements, but a
            // start tag inside one of those fails here. The raised error also makes atEnd() true,
            // which ends the loop.
            if (open.size() >= depth) {
                xml.raiseError(QStringLiteral("The reply is nested too deeply."));
                break;
            }
            ReplyNode element;
            element.Name = sharedName(xml.name());
            open.append(std::move(element));
            break;
        }
        case QXmlStreamReader::EndElement: {
            ReplyNode element = open.takeLast();
            dropLayoutText(element);
            if (open.isEmpty())
                return element;
            open.last().Children.append(std::move(element));
            break;
        }
        case QXmlStreamReader::Characters: {
            QList<ReplyNode>& siblings = open.last().Children;
            // Text may arrive in several pieces, as in "a<!-- x -->b", where the comment is
            // skipped. They are joined to "ab", because Text() looks at the first child node only.
            if (!siblings.isEmpty() && siblings.last().IsText) {
                siblings.last().Value += xml.text();
            } else {
                ReplyNode textNode;
                textNode.IsText = true;
                textNode.Value = xml.text().toString();
                siblings.append(std::move(textNode));
            }
            break;
        }
        default:
            break;
        }
    }
    // Cut short: the reader's error says so.
    ReplyNode partial = open.takeFirst();
    // Holds just the children that were closed before the error; elements still open below the top
    // one are dropped with the list.
    return partial;
}

std::optional<ReplyNode> ReplyNode::Parse(const QString& text)
{
    QXmlStreamReader xml(text);
    std::optional<ReplyNode> root;
    // Reading goes on past the end of the document element, so that stray content after it is
    // found as an error and the whole text is refused.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && !root)
            root = ReadElement(xml);
    }
    if (xml.hasError() || !root)
        return std::nullopt;
    return root;
}

bool ReplyNode::Is(const char* name) const
{
    return !IsText && Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

const ReplyNode& ReplyNode::First() const
{
    if (Children.isEmpty())
        throw ReplyFault("an element without the child node that is read");
    return Children.first();
}

const ReplyNode& ReplyNode::Last() const
{
    if (Children.isEmpty())
        throw ReplyFault("an element without the child node that is read");
    return Children.last();
}

QString ReplyNode::Text() const
{
    const ReplyNode& first = First();
    return first.IsText ? first.Value : QString();
}

QString ReplyNode::TextOrEmpty() const
{
    return Children.isEmpty() ? QString() : Text();
}
