/*
 * Divides and shortens text so that it fits a given width and height on a drawing surface. Sizes
 * are measured with the surface's current font, so the caller must set the font before calling and
 * draw with the same one. Text that does not fit in height is handed back through reference
 * parameters, for the caller to place elsewhere. Two further helpers work on lists only and
 * measure nothing.
 */
#include "report/ReportTextFit.h"

#include "platform/Graphics.h"

namespace ReportTextFit {

namespace {

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Words (runs without a blank or a line end), single blanks and single line ends, in order.
QStringList tokens(const QString& text)
{
    // No character is lost: joining the tokens gives the text again, which getStrAdj relies on to
    // rebuild the tail.
    QStringList out;
    QString word;
    for (QChar c : text) {
        if (c == QLatin1Char(' ') || isLineEnd(c)) {
            if (!word.isEmpty())
                out.append(word);
            word.clear();
            out.append(QString(c));
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        out.append(word);
    return out;
}

// The first n characters of the text, one fewer when the cut would split a surrogate pair.
qsizetype safeCut(const QString& text, qsizetype n)
{
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
        return n - 1;
    return n;
}

} // namespace

void getStrAdj(QString& head, QString& tail, Graphics& g, int wrapWidth, int heightLimit)
{
    if (head.isEmpty() || tail.isEmpty())
        return;
    // An unfinished last word goes back to the tail so that it is not torn apart: "one tw" and "o
    // three" become "one " and "two three".
    if (!head.endsWith(QLatin1Char(' '))) {
        const qsizetype blank = head.lastIndexOf(QLatin1Char(' '));
        if (blank >= 0) {
            tail.prepend(head.mid(blank + 1));
            head.truncate(blank + 1);
        }
    }
    const QStringList parts = tokens(tail);
    qsizetype taken = 0;
    for (; taken < parts.size(); ++taken) {
        if (g.StringHeight(head + parts.at(taken), wrapWidth) > heightLimit)
            break;
        head += parts.at(taken);
    }
    tail = parts.mid(taken).join(QString());
    // The division already starts a new line, so a line end kept here would add a blank one.
    if (!tail.isEmpty() && isLineEnd(tail.at(0)))
        tail.remove(0, 1);
}

QString MegStr(const QStringList& items, int first, int last, const QString& separator)
{
    const int n = int(items.size()) - 1;
    if (n < 0 || n < first || first < 0)
        return QString();
    last = std::min(last, n);
    if (last < first)
        return QString();
    QString out = items.at(first);
    for (int i = first + 1; i <= last; ++i)
        out += separator + items.at(i);
    return out;
}

QString replaceStr(const QString& list, const QString& separator, const QString& prefix)
{
    if (separator.isEmpty())
        return QString();
    QStringList pieces = list.split(separator);
    // The piece behind the last separator is dropped, so a list is expected to end with one:
    // "a;b;" with prefix "-" gives "-a<br/>-b".
    pieces.removeLast();
    QString out;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces.at(i).isEmpty())
            continue;
        out += prefix + pieces.at(i);
        if (i + 1 < pieces.size())
            out += QStringLiteral("<br/>");
    }
    return out;
}

QString StringForGraphicsWidth(Graphics& g, const QString& text, int width)
{
    if (g.StringWidth(text) <= width)
        return text;
    // The widths grow with the prefix: the longest prefix that fits, found by halving.
    qsizetype fits = 0;
    // Throughout the loop the prefix of length fits is narrow enough and that of length tooWide is
    // not, until they differ by one.
    qsizetype tooWide = text.size();
    while (tooWide - fits > 1) {
        const qsizetype mid = (fits + tooWide) / 2;
        if (g.StringWidth(text.left(mid)) <= width)
            fits = mid;
        else
            tooWide = mid;
    }
    const QString kept = text.left(safeCut(text, fits));
    // The prefix is shorter than the text here, so the index exists. A blank on either side of the
    // cut means no word was split.
    if (kept.isEmpty() || kept.endsWith(QLatin1Char(' ')) || text.at(kept.size()) == QLatin1Char(' '))
        return kept;
    const qsizetype blank = kept.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : kept.left(blank + 1);
}

void ReportPlanStr(Graphics& g, int width, int room, QString& text, QString& rest, int& calls)
{
    // The count is shared by the whole recursion and bounds it; past 20 the text is left as it
    // stands.
    if (++calls > 20)
        return;
    if (room < g.TextSize) {
        rest.prepend(text);
        text.clear();
        return;
    }
    if (g.StringHeight(text, width) <= room)
        return;
    const qsizetype half = safeCut(text, (text.size() + 1) / 2);
    const QString first = text.left(half);
    const QString second = text.mid(half);
    const double firstHeight = g.StringHeight(first, width);
    // When the first half fits, only the second is divided further, within the height left below
    // it.
    if (firstHeight <= room) {
        QString fitting = second;
        QString over;
        ReportPlanStr(g, width, room - int(firstHeight), fitting, over, calls);
        text = first + fitting;
        rest.prepend(over);
        return;
    }
    text = first;
    // This must precede the recursion, which prepends its own leftovers: those come earlier in the
    // text and have to land in front.
    rest.prepend(second);
    ReportPlanStr(g, width, room, text, rest, calls);
}

} // namespace ReportTextFit
