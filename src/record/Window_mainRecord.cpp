// The record page's side of the main window: loading, saving and restoring the day.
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

bool Window_main::BackFileExisted()
{
    QString folder = GlobalFunctions::DBBackFilePath;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = GlobalFunctions::SupportFolder();
    if (!QFileInfo(folder).isDir())
        return false;
    return QFileInfo(QDir(folder).filePath(GlobalFunctions::DBBackFileName())).isFile();
}

void Window_main::LoadDateForDay(const Date& day)
{
    SubBar->setFromDateText(day.LongDate());
    SubBar->setToDateText(day.LongDate());
    editDate = day;
    reportDateStart = day;
    reportDateEnd = day;
    IsChange = false;
}

bool Window_main::RestoreBackDBFile(const QString& file)
{
    QString backup = file;
    if (backup.isEmpty()) {
        QString folder = GlobalFunctions::DBBackFilePath;
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = GlobalFunctions::SupportFolder();
        backup = QDir(folder).filePath(GlobalFunctions::DBBackFileName());
    }
    if (!QFileInfo(GlobalFunctions::SupportFolder()).isDir() || !QFileInfo(backup).isFile())
        return false;
    const QString database = QDir(GlobalFunctions::DatabaseFolder()).filePath(QStringLiteral("Merrowin.rsd"));
    // The diary is replaced in one step: a failed copy leaves the current file as it was.
    bool replaced = false;
    if (GlobalFunctions::db) {
        QMutexLocker lock(&GlobalFunctions::db->accessMutex());
        replaced = GlobalFunctions::CopyFileSafely(backup, database);
    } else {
        replaced = GlobalFunctions::CopyFileSafely(backup, database);
    }
    if (!replaced) {
        Dialogs::message(QStringLiteral("The current database file is locked and couldn't be replaced by."));
        return false;
    }
    // The objects held in memory now describe the old file: read them again from the restored one,
    // so a later save cannot write stale values over it.
    if (GlobalFunctions::db) {
        MerDatabase* database = GlobalFunctions::db.get();
        QMutexLocker lock(&database->accessMutex());
        DBShared::LoadObject(database, database->Setting.get(), QString(), true);
        DBShared::LoadObject(database, database->CoreDefine.get(), QString(), true);
        DBShared::LoadObject(database, database->Plan.get(), QString(), true);
    }
    LoadCoreDataTitles();
    PlanStrLoad();
    LoadDateForDay(d);
    UpdateTemplateList();
    return true;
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
