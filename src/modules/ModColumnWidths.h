#pragma once

#include <QList>
#include <QString>

// The column-width text of a module grid's list: entries separated by ",", each a width in
// pixels ("24") or a weight, a number followed by "*" ("1*", "2.5*"), the weighted columns
// sharing what the pixel columns leave of the list's width in proportion to their weights.
namespace ModColumnWidths {

struct Entry
{
    QString text;      // as written, blanks included
    double number = 0; // the number the entry starts with, 0 when it has none
    bool weighted = false;
};

// The entries of a text; none for an empty text.
QList<Entry> Parse(const QString& text);

// Where column `column` lies in a list `listWidth` pixels wide: its left edge within the list
// and its width. A weighted column's share is weight ÷ (sum of weights) × the room the pixel
// columns leave, made whole once for the width and once for the left edge. False, left and
// width untouched, for a column the text has no entry for.
bool Geometry(const QList<Entry>& entries, int listWidth, int column, int& left, int& width);

// The pixel width of every column as the list lays them out: each column reaches to the next
// one's left edge, and the last to the list's right edge, so that no pixel is left over.
QList<int> SectionSizes(const QList<Entry>& entries, int listWidth);

// The text after the user dragged column `column` to `pixels` wide: a pixel column takes the
// new width; a weighted column shares the pixels of itself and its weighted neighbour (the
// next one, or the one before it for the last) with that neighbour, their weights keeping their
// sum, so that every other column stays as it was. Other entries keep their text.
QString Dragged(const QString& text, int listWidth, int column, int pixels);

} // namespace ModColumnWidths
