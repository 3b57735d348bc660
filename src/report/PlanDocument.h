#pragma once

#include <QString>

#include "platform/Date.h"

class Graphics;

// The plan document: the plan page's five texts in five columns on landscape pages, each column
// flowing on to further pages where its text is longer than the room, with a page head and a
// page foot on every page. One layout draws it in a PDF document and on the pages of a print
// job.
namespace PlanDocument {

// What the plan page shows: its description, and per column its title, its guidance paragraph
// and the plan text.
struct Content
{
    QString description;
    QString titles[5];
    QString guidance[5];
    QString texts[5];
};

// What differs between the PDF document and the printed pages.
struct Target
{
    bool pdf = true;
    QString stampWord;     // "Generated: " or "Printed: "
    double pen = 0.65;     // the rules of the head and the foot
    int pageGapLast = 2;   // "Page n" ends this far from the right edge on the last page
    int pageGapOther = 10; // and this far on the others
    QString font;          // empty: the first of "Arial", "Monaco" and "Gulim" available

    static Target Pdf();
    static Target Paper();
};

// Draws the whole document from the current page of `g` on, dated `stamp`; the last page is
// left open. `styleNu` counts the calls of each column split. Returns the number of pages.
int Draw(Graphics& g, const Content& content, const Target& target, const Date& stamp, int& styleNu);

} // namespace PlanDocument
