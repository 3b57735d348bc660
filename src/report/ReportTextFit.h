#pragma once

#include <QString>
#include <QStringList>

class Graphics;

// Small text operations of the paged outputs (the diary report and the plan, on paper and in
// PDF files): fitting text into a box on a page and joining split words. They measure on the
// surface in its current font settings and change nothing on it.
namespace ReportTextFit {

// Moves the boundary between `head` (to be drawn wrapped at `wrapWidth`) and `tail` (the text
// after it) to a word boundary: a word cut at the end of the head goes back to the tail, then
// whole tokens (a word, one blank or one line end) move from the tail to the head while the
// head's height stays within `heightLimit`. One line end left at the front of the tail is
// dropped. Nothing happens when either text is empty.
void getStrAdj(QString& head, QString& tail, Graphics& g, int wrapWidth, int heightLimit);

// The items from `first` to `last` (cut to the list's end) joined with the separator; empty
// when there is nothing in that range.
QString MegStr(const QStringList& items, int first, int last, const QString& separator);

// A list whose items each end with the separator, as HTML lines: the prefix before each
// non-empty item and "<br/>" between them; the text after the final separator is not used.
QString replaceStr(const QString& list, const QString& separator, const QString& prefix);

// The longest leading part of the text whose width on the surface is at most `width`, cut back
// to its last whole word (ending with the blank after it) when the cut falls inside a word; empty
// when not even the first word fits. A text that fits is returned unchanged.
QString StringForGraphicsWidth(Graphics& g, const QString& text, int width);

// Splits a column's text for a page: `text` keeps the part whose height at `width` fits `room`
// (found by halving, so it may end inside a word), and the rest goes in front of `rest`. The
// text followed by the rest is always what was given. `calls` counts the calls of one split
// (the caller sets it to 0) and stops it after 20.
void ReportPlanStr(Graphics& g, int width, int room, QString& text, QString& rest, int& calls);

} // namespace ReportTextFit
