#include "modules/ModController.h"

#include "app/Window_main.h"
#include "modules/ModulesListBox.h"
#include "platform/Dialogs.h"
#include "support/KestrinAssert.h"

#include <QScrollBar>

ModController::ModController(Window_main* window, QList<ModulesListBox*>& lists, QScrollBar* scroll)
    : m_window(window), m_lists(lists), m_scroll(scroll)
{
}

void ModController::Load()
{
    IsUnloaded = false;
}

void ModController::Unload()
{
    IsUnloaded = true;
    if (m_scroll)
        m_scroll->hide();
    for (ModulesListBox* list : m_lists)
        list->deleteLater();
    m_lists.clear();
}

void ModController::Refresh()
{
    if (IsUnloaded)
        return;
    Unload();
    Load();
}

void ModController::ShowModulesCustom()
{
    if (m_window && m_window->IsChange && !m_window->Save(false))
        KestrinAssert::OutputLog(false, QStringLiteral("ModController.ShowModulesCustom"), QString(),
                                 QStringLiteral("Failed to save data."), false);
}

const QList<std::shared_ptr<ModOutput>>& ModController::OutPutDefinations()
{
    m_outputs.clear();
    if (ModuleSource) {
        for (const std::shared_ptr<ModOutput>& output : ModuleSource())
            if (output && output->LoadDefination())
                m_outputs.append(output);
    }
    return m_outputs;
}

const QList<std::shared_ptr<ModOutput>>& ModController::OutPutValues(const Date& day)
{
    if (m_outputs.isEmpty())
        OutPutDefinations();
    if (m_outputs.isEmpty()) {
        Dialogs::message(QStringLiteral("An internal error occurred, failed to get the definations."));
        return m_outputs;
    }
    for (const std::shared_ptr<ModOutput>& output : m_outputs)
        output->LoadValues(day);
    return m_outputs;
}

// The module feature is switched off: there are no module records to test, delete or copy.
bool ModController::IsHaveData(const Date&) const
{
    return false;
}

void ModController::Delete(const Date&) {}

void ModController::Delete(const Date&, const Date&) {}

void ModController::Clone(const Date&, const Date&) {}
