/*
 * Lays out what the update's windows have in common: Build names, sizes and fills a window and
 * hands back the parts its caller changes later.
 */
#include "preferences/PackageWindow.h"

#include "app/Pictures.h"
#include "platform/FontMap.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>

namespace PackageWindow {

void SetSystemFont(QWidget* window)
{
    QFont system = FontMap::font(QStringLiteral("System"));
    system.setPixelSize(12);
    window->setFont(system);
}

Top Build(QDialog* window, const QString& objectName, const QString& title, const QString& status, int progress)
{
    window->setObjectName(objectName);
    window->setWindowTitle(title);
    window->setFixedSize(430, 130);
    window->setModal(false);
    SetSystemFont(window);

    // All three are children of the window, which deletes them; the caller gets plain pointers
    // that are good for as long as the window lives.
    Top top{new QLabel(window), new QLabel(status, window), new QProgressBar(window)};
    top.Canvas1->setGeometry(15, 6, 88, 88);
    top.Canvas1->setPixmap(Pictures::get(QStringLiteral("app_icon_88")));

    top.StaticText1->setGeometry(113, 15, 287, 20);
    // Copied after SetSystemFont has run, so the bold line keeps the system font at 12 pixels.
    QFont bold = top.StaticText1->font();
    bold.setBold(true);
    top.StaticText1->setFont(bold);

    top.ProgressBar1->setGeometry(113, 47, 297, 20);
    top.ProgressBar1->setRange(0, 100);
    top.ProgressBar1->setValue(progress);
    top.ProgressBar1->setTextVisible(false);
    return top;
}

} // namespace PackageWindow
