#pragma once

#include <QList>

class ModulesListBox;
class QScrollBar;
class Window_main;

// The module controller of the main window's shown day (the module feature is off).
class ModController
{
public:
    ModController(Window_main* window, QList<ModulesListBox*>& lists, QScrollBar* scroll);

    // False while the module grids are loaded.
    bool IsUnloaded = true;

    void Load();
    void Unload();
    // Unloads and reloads the module grids of the shown day; nothing while unloaded.
    void Refresh();
    // Saves an edited day and shows the module editor.
    void ShowModulesCustom();

private:
    Window_main* m_window;
    QList<ModulesListBox*>& m_lists;
    QScrollBar* m_scroll;
};
