#pragma once

#include <QList>
#include <functional>
#include <memory>

#include "modules/ModOutput.h"

#include "platform/Date.h"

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
    // Whether the day has module records or unsaved grid changes; false while the module
    // feature is switched off.
    bool IsHaveData(const Date& day) const;
    // Deletes the module records of a day, or of every day of a range.
    void Delete(const Date& day);
    void Delete(const Date& first, const Date& last);
    // Copies the module records of the source day to the target day.
    void Clone(const Date& target, const Date& source);

    // Rebuilds the list of module outputs: one per visible module whose definition loads.
    const QList<std::shared_ptr<ModOutput>>& OutPutDefinations();
    // The list of module outputs loaded for the day (the list itself, not a copy); with no
    // module it shows "An internal error occurred, failed to get the definations." and the
    // list is empty.
    const QList<std::shared_ptr<ModOutput>>& OutPutValues(const Date& day);
    // Where the visible modules come from, in their order.
    std::function<QList<std::shared_ptr<ModOutput>>()> ModuleSource;

private:
    Window_main* m_window;
    QList<ModulesListBox*>& m_lists;
    QScrollBar* m_scroll;
    QList<std::shared_ptr<ModOutput>> m_outputs;
};
