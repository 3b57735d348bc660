// The record page's side of the main window: loading and saving the day.
#include "app/Window_main.h"

#include "app/App.h"
#include "controls/SubToolbar.h"
#include "database/GlobalFunctionsDB.h"
#include "database/DBShared.h"
#include "database/MerDatabase.h"
#include "database/MerCoreDefine.h"
#include "database/MerPlanData.h"
#include "database/MerSettings.h"
#include "platform/Dialogs.h"
#include "support/GlobalFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

void Window_main::LoadDateForDay(const Date& day)
{
    SubBar->setFromDateText(day.LongDate());
    SubBar->setToDateText(day.LongDate());
    editDate = day;
    reportDateStart = day;
    reportDateEnd = day;
    IsChange = false;
}

bool Window_main::Save(bool)
{
    IsChange = false;
    return true;
}

bool Window_main::IsContinue()
{
    return !IsChange || Save(false);
}

void Window_main::GroupTitleBack_Action(int index)
{
    ShowPopHelp(index);
}

void Window_main::FillPreviousRecord() {}
void Window_main::RemoveCurrentDay() {}
void Window_main::ShowClearDialog() {}
void Window_main::LoadCoreDataTitles() {}
void Window_main::LoadAllRecordItems() {}
void Window_main::SetCoreDateItems() {}
void Window_main::PlanStrLoad() {}

bool Window_main::PlanStrSave()
{
    return true;
}

void Window_main::SubBar_FromGoBack() {}
void Window_main::SubBar_FromGoNext() {}
void Window_main::SubBar_FromSelectDate() {}
void Window_main::SubBar_FromGoToday() {}
void Window_main::SubBar_ToGoBack() {}
void Window_main::SubBar_ToGoNext() {}
void Window_main::SubBar_ToSelectDate() {}
void Window_main::SubBar_ToGoToday() {}
