#include "online/ReplyNode.h"

#include <QXmlStreamReader>

namespace {

bool isLayout(const QString& text)
{
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    return true;
}

void dropLayoutText(ReplyNode& element)
{
    bool hasElements = false;
    for (const ReplyNode& child : element.Children)
        hasElements = hasElements || !child.IsText;
    if (!hasElements)
        return;
    element.Children.removeIf([](const ReplyNode& child) { return child.IsText && isLayout(child.Value); });
}

} // namespace

std::optional<ReplyNode> ReplyNode::Parse(const QString& text)
{
    QXmlStreamReader xml(text);
    QList<ReplyNode> open; // the elements from the document element down to the current one
    std::optional<ReplyNode> root;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            ReplyNode element;
            element.Name = xml.name().toString();
            open.append(std::move(element));
            break;
        }
        case QXmlStreamReader::EndElement: {
            ReplyNode element = open.takeLast();
            dropLayoutText(element);
            if (open.isEmpty())
                root = std::move(element);
            else
                open.last().Children.append(std::move(element));
            break;
        }
        case QXmlStreamReader::Characters: {
            if (open.isEmpty())
                break;
            QList<ReplyNode>& siblings = open.last().Children;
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
