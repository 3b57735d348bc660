#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class Window_main;

// The "Modules Setting" window as far as the Modules page needs it for now: it lists the
// modules in their order, the one it was opened for (ModData::ModCustomID) chosen, and closes.
// Closing it rebuilds the grids of the main window's Modules page.
class Window_modules : public QDialog
{
    Q_OBJECT
public:
    explicit Window_modules(QWidget* parent = nullptr);

    QListWidget* LstModules = nullptr;
    QPushButton* PbnClose = nullptr;

    // Shows the window modally (through the dialog service) and, once it has closed, refreshes
    // the window's module controller.
    static void ShowModal(Window_main* window);
};
