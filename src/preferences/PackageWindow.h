#pragma once

#include <QString>

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

// What the update's windows share: the system font at the size for which their places were laid
// out, and the top of the download and installer windows (430 by 130, modeless): the program's
// icon, a bold status line and a progress bar.
namespace PackageWindow {

// Gives the window the system font at 12 pixels (the places were laid out for the 13-point system
// font of the original platform, which measures about the same).
void SetSystemFont(QWidget* window);

struct Top
{
    QLabel* Canvas1;
    QLabel* StaticText1;
    QProgressBar* ProgressBar1;
};
Top Build(QDialog* window, const QString& objectName, const QString& title, const QString& status, int progress);

} // namespace PackageWindow
