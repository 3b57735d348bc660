// The File menu's export of the core data of every recorded day as a CSV file.
#include "app/Window_main.h"

#include "app/App.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/SqlHelpers.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "platform/FileWriting.h"
#include "platform/SaveFile.h"
#include "record/CoreDataShared.h"
#include "report/CoreDataCsv.h"
#include "support/KestrinAssert.h"
#include "support/MerFileType.h"
#include "support/WorkingFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

const QString kPlace = QStringLiteral("Window_main.ExportDataToCSV");

// The chosen name with ".csv" added when it lacks it; empty when that name is another file
// that the user does not want replaced.
QString csvTarget(const QString& chosen, QWidget* parent)
{
    if (chosen.right(4).toLower() == QLatin1String(".csv"))
        return chosen;
    const QString target = chosen + QStringLiteral(".csv");
    if (QFileInfo::exists(target) &&
        !Dialogs::question(QStringLiteral("\"") + QFileInfo(target).fileName() +
                               QStringLiteral("\" already exists. Do you want to replace it?"),
                           QStringLiteral("A file with the same name already exists in \"") +
                               QDir::toNativeSeparators(QFileInfo(target).absolutePath()) +
                               QStringLiteral("\". Replacing it will overwrite its contents."),
                           QStringLiteral("Export"), parent, QStringLiteral("Replace"), QStringLiteral("Cancel")))
        return {};
    return target;
}

} // namespace

bool Window_main::ExportDataToCSV()
{
    if (IsChange && !Save(false))
        KestrinAssert::OutputLog(false, kPlace, QString(), QStringLiteral("Failed to save data."), false);
    SavePlanOnLeave();

    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return false;
    if (db->HasNoData()) {
        Dialogs::message(QStringLiteral("There is no data to export. Please enter at least one record first."));
        return false;
    }
    // The columns are named by the settings' and the core titles: never those of a diary a
    // restore replaced.
    if (!db->EnsureShownRead(QStringLiteral("Your diary was not exported")))
        return false;
    {
        QMutexLocker lock(&db->accessMutex());
        if (!db->Connect()) {
            const SqlHelpers::Failure failure{db->ErrorCode(), db->Error() ? db->ErrorMessage() : QString()};
            lock.unlock();
            SqlHelpers::ShowConnectFailure(failure, kPlace, QStringLiteral("Your diary was not exported"));
            return false;
        }
        db->Close();
    }

    App::ActiveChangeException = true;
    const QString chosen = Dialogs::getSaveFileName(
        this, QStringLiteral("Export"), QDir(Dialogs::documentsFolder()).filePath(QStringLiteral("Merrowin.csv")),
        MerFileType::CSV().filter(), QStringLiteral("Export as csv file"));
    App::ActiveChangeException = false;
    if (chosen.isEmpty())
        return false;
    const QString target = csvTarget(chosen, this);
    if (target.isEmpty())
        return false;

    const DiaryReportTexts::Titles titles = DiaryReportTexts::Titles::fromDiary();
    const CoreDataCsv::Groups groups{CoreDataShared::StayItems, CoreDataShared::TiggersItems,
                                     CoreDataShared::SymptomsItems};
    QString text;
    QString error;
    SqlHelpers::Failure refused;
    bool built = false;
    bool connected = true;
    BusyWork::run(
        QStringLiteral("Merrowin is exporting your diary."),
        [&] {
            QMutexLocker lock(&db->accessMutex());
            if (!db->Connect()) {
                connected = false;
                refused = {db->ErrorCode(), db->Error() ? db->ErrorMessage() : QString()};
                return;
            }
            built = CoreDataCsv::Build(*db, titles, groups, text, error);
            if (!built)
                refused = {db->ErrorCode(), error};
            db->Close();
        },
        this);
    if (!built) {
        // A query that the diary refused says why in plain words, the database's as the detail.
        if (connected)
            SqlHelpers::ShowUnread(refused, kPlace, QStringLiteral("Your diary was not exported"));
        else
            SqlHelpers::ShowConnectFailure(refused, kPlace, QStringLiteral("Your diary was not exported"));
        return false;
    }

    // Written whole beside the target and put in its place, so a failure leaves no half file; the
    // folder is noted meanwhile, so that the next start removes what a killed run left in it.
    const WorkingFiles::FolderNote note(QFileInfo(target).absolutePath());
    SaveFile file(target, SaveFile::Access::User);
    QString why;
    if (!file.open(QIODevice::WriteOnly) || !FileWriting::writeAll(file, text.toUtf8(), &why) || !file.commit()) {
        Dialogs::message(QStringLiteral("The CSV file could not be written."),
                         QDir::toNativeSeparators(target) + QStringLiteral(": ") +
                             (why.isEmpty() ? file.errorString() : why),
                         this, Dialogs::Icon::Stop);
        return false;
    }
    return true;
}
