#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

// The look shared by the online windows of 524 by 360: a white band across the top with a bold
// title and the application icon, a line in the platform's dark tinge under it, and a separator
// above the buttons.
struct HeaderBand
{
    QFrame* Rectangle1 = nullptr;
    QLabel* SttTitle = nullptr;
    QLabel* Canvas1 = nullptr;
    QFrame* Separator1 = nullptr;

    // Makes the band with its title and the separator in `window`.
    static HeaderBand Make(QWidget* window, const QString& title);
};
