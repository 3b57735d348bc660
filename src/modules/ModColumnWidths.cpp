/*
 * Turns the text of a list's column widths into entries and pixel positions, and a dragged width
 * back into text. Geometry places a column by summing the entries before it; SectionSizes makes
 * the widths out of the differences between those left edges, and Dragged measures with
 * SectionSizes, so a drag starts from the widths as laid out. Nothing about a list is kept between
 * calls: text or entries and the list width come in each time.
 */
#include "modules/ModColumnWidths.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace ModColumnWidths {

namespace {

// A narrower weighted column could no longer be grabbed.
constexpr int kNarrowest = 8;

double leadingNumber(const QString& text)
{
    // Anchored at the start but not at the end, so "2.5*" gives 2.5 and " 24 " gives 24. A bare
    // "*" has no number and gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// The room the pixel columns leave and the sum of the weights.
void shares(const QList<Entry>& entries, int listWidth, double& room, double& total)
{
    double fixed = 0;
    total = 0;
    for (const Entry& e : entries) {
        if (e.weighted)
            total += e.number;
        else
            fixed += int(e.number);
    }
    // Goes negative when the pixel columns alone are wider than the list; SectionSizes cuts the
    // widths that follow from it to 0.
    room = listWidth - fixed;
}

// A weight as written back: at most two decimals, no trailing zeros.
QString weightText(double weight)
{
    QString text = QString::number(std::round(weight * 100.0) / 100.0, 'f', 2);
    // The two fixed decimals guarantee a point that stops this loop: "10.00" becomes "10." and
    // then "10", not "1".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text + QLatin1Char('*');
}

} // namespace

QList<Entry> Parse(const QString& text)
{
    QList<Entry> entries;
    // Splitting an empty text would give one empty entry, that is, a column of width 0.
    if (text.isEmpty())
        return entries;
    for (const QString& part : text.split(QLatin1Char(','))) {
        Entry e;
        e.text = part;
        e.number = leadingNumber(part);
        e.weighted = part.trimmed().endsWith(QLatin1Char('*'));
        entries << e;
    }
    return entries;
}

bool Geometry(const QList<Entry>& entries, int listWidth, int column, int& left, int& width)
{
    if (column < 0 || column >= entries.size())
        return false;
    double room = 0;
    double total = 0;
    shares(entries, listWidth, room, total);
    double before = 0;
    // Summed as fractions and cut once at the end, so rounding does not pile up: "1*,1*,1*" in 100
    // pixels gives the left edges 0, 33 and 66.
    for (int c = 0; c < column; ++c) {
        const Entry& e = entries.at(c);
        before += e.weighted ? (total > 0 ? e.number / total * room : 0.0) : int(e.number);
    }
    const Entry& e = entries.at(column);
    width = e.weighted ? (total > 0 ? int(e.number / total * room) : 0) : int(e.number);
    left = int(before);
    return true;
}

QList<int> SectionSizes(const QList<Entry>& entries, int listWidth)
{
    QList<int> lefts;
    for (int c = 0; c < entries.size(); ++c) {
        int left = 0;
        int width = 0;
        Geometry(entries, listWidth, c, left, width);
        lefts << left;
    }
    QList<int> sizes;
    for (int c = 0; c < lefts.size(); ++c) {
        // With the edges 0, 33 and 66 in 100 pixels the sizes are 33, 33 and 34: the last column
        // takes the odd pixel.
        const int right = c + 1 < lefts.size() ? lefts.at(c + 1) : qMax(listWidth, lefts.at(c));
        sizes << qMax(0, right - lefts.at(c));
    }
    return sizes;
}

QString Dragged(const QString& text, int listWidth, int column, int pixels)
{
    QList<Entry> entries = Parse(text);
    if (column < 0 || column >= entries.size())
        return text;
    QStringList parts;
    for (const Entry& e : entries)
        parts << e.text;
    Entry& dragged = entries[column];
    if (!dragged.weighted) {
        parts[column] = QString::number(qMax(0, pixels));
        return parts.join(QLatin1Char(','));
    }
    int neighbour = -1;
    for (int c = column + 1; c < entries.size() && neighbour < 0; ++c)
        if (entries.at(c).weighted)
            neighbour = c;
    for (int c = column - 1; c >= 0 && neighbour < 0; --c)
        if (entries.at(c).weighted)
            neighbour = c;
    if (neighbour < 0)
        return text; // a single weighted column always fills the room
    const QList<int> sizes = SectionSizes(entries, listWidth);
    const int pair = sizes.at(column) + sizes.at(neighbour);
    const double weights = dragged.number + entries.at(neighbour).number;
    // Below twice the narrowest width the bounds of qBound would cross, and weights that sum to 0
    // have no proportion to share.
    if (pair < 2 * kNarrowest || weights <= 0)
        return text;
    // For "1*,1*" in 200 pixels with the first column dragged to 50, the pair is 200 and the
    // weights sum to 2, so the new weight is 2 * 50 / 200 and the text becomes "0.5*,1.5*".
    const int kept = qBound(kNarrowest, pixels, pair - kNarrowest);
    const double weight = weights * kept / pair;
    parts[column] = weightText(weight);
    parts[neighbour] = weightText(weights - weight);
    return parts.join(QLatin1Char(','));
}

} // namespace ModColumnWidths
