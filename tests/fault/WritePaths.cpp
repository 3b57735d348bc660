#include "WritePaths.h"
#include <QCheckBox>

#include "ChildRun.h"
#include "OldDiaryFiles.h"

#include "app/App.h"
#include "app/ShowMainWindow.h"
#include "app/Window_main.h"
#include "charts/PrintPdfShared.h"
#include "controls/ClickableSlider.h"
#include "controls/TextAreaUndoable.h"
#include "database/DefaultItems.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/SqlHelpers.h"
#include "isolate/QueryBox.h"
#include "isolate/QueryItem.h"
#include "isolate/Window_template.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "record/MerDate.h"
#include "record/OptionItem.h"
#include "record/RateArrow.h"
#include "report/DiaryReportHtml.h"
#include "report/DiaryReportTexts.h"
#include "support/GlobalFunctions.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace WritePaths {

namespace {

// The program's windows in the child; the child ends without destroying them.
Window_main* window = nullptr;
Window_template* templateSheet = nullptr;

QString dayText(int daysAgo)
{
    return QDate::currentDate().addDays(-daysAgo).toString(QStringLiteral("yyyy-MM-dd"));
}

// Notes of realistic length and content: quotes, commas, angle brackets, other scripts, line ends.
QString notes(int day)
{
    QString text = QStringLiteral("Day %1: walked to the café with \"Ana\", <slept> 7½ hours; naïve plans, "
                                  "日記 and Ωmega.\r\nSecond line, it's fine.\n")
                       .arg(day);
    return text.repeated(1 + day % 12);
}

bool exec(SqlDatabase& conn, const QString& sql, const QVariantList& values = {})
{
    if (conn.SQLExecute(sql, values))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(conn.ErrorMessage()));
    return false;
}

// Runs the statements of `fill` on the file in one transaction.
void fillFile(const QString& file, const std::function<bool(SqlDatabase&)>& fill)
{
    SqlDatabase conn(file);
    const bool ok = conn.Connect() && fill(conn) && conn.Commit();
    conn.Close();
    if (!ok)
        qFatal("The fixture diary could not be filled: %s", qPrintable(file));
}

// Days ending today with their measures, notes and the checked items `items` gives for each
// (by how many days ago it was); `demo` for the layouts whose days table has that column.
bool insertDays(SqlDatabase& conn, int days, bool demo, const std::function<QList<int>(int)>& items)
{
    const QString insertDay =
        QStringLiteral("INSERT INTO Merdate (DatMerrowin, intFelt, IntThingsWent, "
                       "IntSleepQuality, IntSleepHours, IntExercise, intmedications, "
                       "TxtNotes%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?%2)")
            .arg(demo ? QStringLiteral(", demo") : QString(), demo ? QStringLiteral(", 1") : QString());
    for (int ago = days - 1; ago >= 0; --ago) {
        const QString day = dayText(ago);
        if (!exec(conn, insertDay,
                  {day, ago % 7 - 3, ago % 5, ago % 4, 6.5 + ago % 3, ago % 90, 1 + ago % 3, notes(ago)}))
            return false;
        for (const int id : items(ago))
            if (!exec(
                    conn,
                    QStringLiteral("INSERT INTO RecordItem (NoteDate, ItemID, ItemValue, IsCheck) VALUES (?, ?, ?, 1)"),
                    {day, id, ago % 5}))
                return false;
    }
    return true;
}

QString backupFileOf(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Merrowin.backup"));
}

bool startProgramWithUpgrade()
{
    GlobalFunctions::TurnOnModule = false;
    App::MainWindowLoaded = false;
    return GlobalFunctions::ShowMainWindow();
}

// The shown day's items changed on the record page as a user changes them: its checked item
// unchecked, two others checked, one of them rated.
void changeItems()
{
    QList<OptionItem*> unchecked;
    for (OptionItem* row : window->ccOptionItem) {
        if (row->ID < 0 || !row->isVisible())
            continue;
        if (row->Checked())
            QTest::mouseClick(row->CheckItem, Qt::LeftButton, {}, QPoint(6, 8));
        else
            unchecked << row;
    }
    if (unchecked.size() < 2)
        qFatal("The record page shows too few items.");
    QTest::mouseClick(unchecked.at(0)->CheckItem, Qt::LeftButton, {}, QPoint(6, 8));
    Dialogs::answerer()->add(3);
    QTest::mouseClick(unchecked.at(1)->ArrowItem, Qt::LeftButton, {}, QPoint(5, 5));
    if (!window->IsChange || !unchecked.at(1)->Checked() || unchecked.at(1)->Value() != 3)
        qFatal("The items could not be changed.");
}

void openWithTemplateCriteria()
{
    openProgram(true);
    window->VIsolate();
    QueryItem* row = window->QueryList()->QueryItems.at(0);
    row->PpmField->setCurrentIndex(row->PpmField->findData(QStringLiteral("MOOD")));
    row->PpmOperation->setCurrentIndex(row->PpmOperation->findText(QStringLiteral("Less Than")));
    row->PpmValue->setCurrentIndex(row->PpmValue->findText(QStringLiteral("3")));
    templateSheet = new Window_template(window);
    templateSheet->show();
    templateSheet->EdfName->setText(QStringLiteral("Low days"));
}

// An export file of an earlier day at `file`, so that a broken export has an old file to keep.
void placeOldExport(const QString& file)
{
    QFile old(file);
    if (!old.open(QIODevice::WriteOnly) || old.write("an export of an earlier day\n") < 0 || !old.flush())
        qFatal("The old export could not be written: %s", qPrintable(file));
}

// The export files: in the support folder, where the harness counts the file changes.
QString exportFile(const char* name)
{
    return supportFolder() + QLatin1Char('/') + QLatin1String(name);
}

// An export file in the folder of the user's outside the support folder.
QString elsewhereFile(const char* name)
{
    return elsewhereFolder() + QLatin1Char('/') + QLatin1String(name);
}

// The main window as an export starts from it: the export's save dialog (if it has one)
// answered with `file`, and the written file not opened in a viewer.
void openForExport(const QString& file = QString())
{
    openProgram(true);
    App::OpenUrl = [](const QUrl&) { return true; };
    if (!file.isEmpty())
        Dialogs::answerer()->add(file);
}

// An export command that reports its failures in message boxes: true when it showed none.
bool toldNothing(const std::function<void()>& command)
{
    command();
    for (const Dialogs::Shown& s : Dialogs::answerer()->shown)
        if (s.kind == QLatin1String("message") || s.kind == QLatin1String("question"))
            return false;
    return true;
}

// The report page as the View Report command leaves it, showing the last `days` days, without
// its HTML viewer (a web engine has threads, and the harness forks).
void showReportPage(int days)
{
    const Date to = MerDate::DayFromText(dayText(0));
    const DiaryReportHtml::Report report = DiaryReportHtml::Make(MerDate::DayFromText(dayText(days - 1)), to, false,
                                                                 days, Date(), DiaryReportTexts::Titles::fromDiary());
    window->merD = report.days;
    window->merDList = report.list;
    window->merDRead = report.days.size();
    window->ReportRead = true;
    window->reportDateStart = report.days.at(report.oldest).DateT;
    window->reportDateEnd = report.days.at(report.newest).DateT;
    window->MerPanel->setCurrentIndex(2);
}

// The paths of the export entries: the diary (which an export must leave as it is) and the file.
std::function<QStringList()> diaryAnd(const char* name)
{
    return [name] { return QStringList{diary(), exportFile(name)}; };
}

} // namespace

QString supportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Merrowin");
}

QString diary()
{
    return supportFolder() + QStringLiteral("/Merrowin.rsd");
}

QString backup()
{
    return backupFileOf(supportFolder());
}

QString elsewhereFolder()
{
    return QDir::homePath() + QStringLiteral("/Documents");
}

bool inChild(const std::function<bool()>& work)
{
    const ChildRun::Outcome outcome = ChildRun::run(
        supportFolder(), [] {}, work);
    if (!outcome.failure.isEmpty())
        qWarning("%s", qPrintable(outcome.failure));
    return outcome.finished && outcome.returned;
}

void openProgram(bool withMainWindow)
{
    GlobalFunctions::TurnOnModule = false;
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    GlobalFunctions::DBBackFilePath = GlobalFunctions::GetBackPath();
    if (withMainWindow) {
        App::MainWindowLoaded = false;
        window = new Window_main;
        window->show();
    }
}

void makeCurrentDiary(int days)
{
    QDir().mkpath(supportFolder());
    const bool made = inChild([days] {
        openProgram(false);
        if (!GlobalFunctions::db->Opened())
            return false;
        fillFile(diary(), [days](SqlDatabase& conn) {
            if (!insertDays(conn, days, true, [](int ago) {
                    QList<int> ids;
                    for (int item = 0; item < 1 + ago % 4; ++item)
                        ids << 1 + (ago + item * 17) % 62;
                    return ids;
                }))
                return false;
            return exec(conn, QStringLiteral("INSERT INTO template (template_name, template_date, template_relation, "
                                             "template_sort, template_order) VALUES ('Low days', '2020-01-01 "
                                             "10:00:00', 0, 0, 0)")) &&
                   exec(conn, QStringLiteral("INSERT INTO templateitem (item_template_name, item_query_index, "
                                             "item_query_criteria, item_query_id, item_query_issub, "
                                             "item_query_relation, item_query_sublastidx, item_query_subnextidx, "
                                             "item_query_target, item_query_targetsub, item_value_integer) VALUES "
                                             "('Low days', 0, 3, 1, 0, 0, -1, -1, 'MOOD', '', -2)"));
        });
        // The backup holds the diary from before the last day's notes changed.
        if (!GlobalFunctions::BackupBeforeWrite())
            return false;
        fillFile(diary(), [](SqlDatabase& conn) {
            return exec(conn,
                        QStringLiteral("UPDATE Merdate SET TxtNotes = 'changed after the backup' WHERE "
                                       "DatMerrowin = ?"),
                        {dayText(0)});
        });
        return true;
    });
    if (!made)
        qFatal("The fixture diary could not be made.");
}

void makeVersion1Diary(int days)
{
    QDir().mkpath(supportFolder());
    if (!OldDiaryFiles::writeVersion1(diary()))
        qFatal("The version-1 diary could not be made.");
    const QStringList symptoms = DefaultItems::SymptomCaptions();
    const QStringList stay = DefaultItems::StayCaptions();
    const QStringList triggers = DefaultItems::TriggerCaptions();
    fillFile(diary(), [&](SqlDatabase& conn) {
        if (!exec(conn, QStringLiteral("INSERT INTO MerPref VALUES ('Rain', 'Crowds', 'Headache', '', 'Walk', '')")))
            return false;
        for (int ago = days - 1; ago >= 0; --ago) {
            const QString list = symptoms.at(ago % symptoms.size()) + QLatin1Char(',') +
                                 symptoms.at((ago * 7) % symptoms.size()) + QLatin1Char(',');
            if (!exec(conn,
                      QStringLiteral("INSERT INTO MerDate (DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, "
                                     "IntSleepHours, IntExercise, intmedications, TxtSymptoms, TxtStrategies, "
                                     "TxtTriggers, BlnTrig1, BlnTrig2, BlnSympt1, BlnSympt2, BlnStrat1, BlnStrat2, "
                                     "txtNotes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?, 0, ?)"),
                      {dayText(ago), ago % 7 - 3, ago % 5, ago % 4, 7.5, ago % 60, 1 + ago % 3, list,
                       stay.at(ago % stay.size()) + QLatin1Char(','),
                       triggers.at(ago % triggers.size()) + QLatin1Char(','), ago % 2, ago % 3 == 0, ago % 5 == 0,
                       notes(ago)}))
                return false;
        }
        return true;
    });
}

void makeVersion2Diary(int days)
{
    QDir().mkpath(supportFolder());
    if (!OldDiaryFiles::writeVersion2(diary()))
        qFatal("The version-2 diary could not be made.");
    fillFile(diary(), [days](SqlDatabase& conn) {
        return insertDays(conn, days, false, [](int ago) {
            QList<int> ids;
            for (int item = 1; item <= 1 + ago % 3; ++item)
                ids << item;
            return ids;
        });
    });
}

void makeCurrentDiaryWithOldBackup(bool version1, int days)
{
    if (version1)
        makeVersion1Diary(days);
    else
        makeVersion2Diary(days);
    const QString old = QDir(supportFolder()).filePath(QStringLiteral("old.rsd"));
    if (!QFile::rename(diary(), old))
        qFatal("The old diary could not be set aside.");
    makeCurrentDiary(days);
    if (!QFile::remove(backup()) || !QFile::rename(old, backup()))
        qFatal("The old diary could not be made the backup.");
}

const std::vector<WritePath>& all()
{
    // The exports read the diary and write one file of their own: a smaller diary and a few
    // kill points cover them.
    constexpr int kExportDays = 120;
    constexpr int kExportKillPoints = 8;
    // A restore of an older backup: the same exchange as the current one's, with the upgrade of
    // the copy on the way.
    constexpr int kRestoreOldKillPoints = 12;
    static const std::vector<WritePath> paths = {
        {"SaveDay",
         [] { makeCurrentDiary(250); },
         [] {
             openProgram(true);
             window->NotesPage().EdfNote->setPlainText(notes(9999));
             window->Slider_feel11->setValue(2);
             changeItems();
         },
         [] { return window->Save(false); },
         {},
         false,
         0,
         true},
        {"DeleteRange",
         [] { makeCurrentDiary(250); },
         [] { openProgram(true); },
         [] {
             SqlHelpers::Failure failure;
             if (window->RemoveData(MerDate::DayFromText(dayText(200)), MerDate::DayFromText(dayText(40)), &failure))
                 return true;
             // What the Remove Data command shows when the removal fails.
             SqlHelpers::ShowFailedWrite(
                 failure.code, QStringLiteral("Failed to delete the data in the range you set."), failure.message);
             return false;
         },
         {},
         true,
         0,
         true},
        {"RestoreBackup",
         [] { makeCurrentDiary(250); },
         [] { openProgram(true); },
         [] { return window->RestoreBackDBFile(QString()); },
         {},
         true},
        {"RestoreVersion1Backup",
         [] { makeCurrentDiaryWithOldBackup(true, 120); },
         [] { openProgram(true); },
         [] { return window->RestoreBackDBFile(QString()); },
         {},
         true,
         kRestoreOldKillPoints},
        {"RestoreVersion2Backup",
         [] { makeCurrentDiaryWithOldBackup(false, 120); },
         [] { openProgram(true); },
         [] { return window->RestoreBackDBFile(QString()); },
         {},
         true,
         kRestoreOldKillPoints},
        // The older form of this version: its settings and plan still in the key/value tables.
        {"RestoreKeyValueBackup",
         [] {
             QDir().mkpath(supportFolder());
             if (!OldDiaryFiles::writeVersion3KeyValue(backup()))
                 qFatal("The key/value backup could not be made.");
             fillFile(backup(), [](SqlDatabase& conn) {
                 return insertDays(conn, 120, true, [](int ago) { return QList<int>{1 + ago % 3}; });
             });
             const QString old = QDir(supportFolder()).filePath(QStringLiteral("old.rsd"));
             if (!QFile::rename(backup(), old))
                 qFatal("The key/value backup could not be set aside.");
             makeCurrentDiary(120);
             if (!QFile::remove(backup()) || !QFile::rename(old, backup()))
                 qFatal("The key/value diary could not be made the backup.");
         },
         [] { openProgram(true); },
         [] { return window->RestoreBackDBFile(QString()); },
         {},
         true,
         kRestoreOldKillPoints},
        {"SaveTemplate",
         [] { makeCurrentDiary(250); },
         openWithTemplateCriteria,
         [] {
             templateSheet->PbnSave_Action();
             return templateSheet->EdfName->text().isEmpty(); // cleared once saved
         },
         {},
         false,
         0,
         true},
        {"UpgradeVersion1", [] { makeVersion1Diary(300); }, [] {}, startProgramWithUpgrade},
        {"UpgradeVersion2", [] { makeVersion2Diary(300); }, [] {}, startProgramWithUpgrade},
        {"ExportCoreDataCsv",
         [] {
             makeCurrentDiary(kExportDays);
             placeOldExport(exportFile("Merrowin.csv"));
         },
         [] { openForExport(exportFile("Merrowin.csv")); }, [] { return window->ExportDataToCSV(); },
         diaryAnd("Merrowin.csv"), false, kExportKillPoints},
        {"ExportReportPdf",
         [] {
             makeCurrentDiary(kExportDays);
             placeOldExport(exportFile("MerrowinReport.pdf"));
         },
         [] {
             openForExport(exportFile("MerrowinReport.pdf"));
             showReportPage(30);
         },
         [] { return toldNothing([] { window->MerExport(); }); }, diaryAnd("MerrowinReport.pdf"), false,
         kExportKillPoints},
        {"ExportPlanPdf",
         [] {
             makeCurrentDiary(kExportDays);
             placeOldExport(exportFile("MerrowinPlan.pdf"));
         },
         [] {
             openForExport(exportFile("MerrowinPlan.pdf"));
             window->VPlan();
         },
         [] { return toldNothing([] { window->MerExport(); }); }, diaryAnd("MerrowinPlan.pdf"), false,
         kExportKillPoints},
        // The charts window's Export command without the window: its chart view is a web engine.
        {"ExportChartsPdf",
         [] {
             makeCurrentDiary(kExportDays);
             placeOldExport(exportFile("MerrowinCharts.pdf"));
         },
         [] { openForExport(); },
         [] {
             return toldNothing([] {
                 PrintPdfShared::ExportFlashChartsWithProgress(window, MerDate::DayFromText(dayText(0)),
                                                               exportFile("MerrowinCharts.pdf"),
                                                               MerDate::DayFromText(dayText(29)));
             });
         },
         diaryAnd("MerrowinCharts.pdf"), false, kExportKillPoints},
        // An export into a folder of the user's, where no start looks unless the write noted it.
        {"ExportCoreDataCsvElsewhere",
         [] {
             makeCurrentDiary(kExportDays);
             QDir().mkpath(elsewhereFolder());
             placeOldExport(elsewhereFile("Merrowin.csv"));
         },
         [] { openForExport(elsewhereFile("Merrowin.csv")); }, [] { return window->ExportDataToCSV(); },
         [] {
             return QStringList{diary(), elsewhereFile("Merrowin.csv")};
         },
         false, kExportKillPoints, false, true},
        // The PDF writer notes the folder for each of its exports: the plan's document is written
        // whole, the charts' page by page.
        {"ExportPlanPdfElsewhere",
         [] {
             makeCurrentDiary(kExportDays);
             QDir().mkpath(elsewhereFolder());
             placeOldExport(elsewhereFile("MerrowinPlan.pdf"));
         },
         [] {
             openForExport(elsewhereFile("MerrowinPlan.pdf"));
             window->VPlan();
         },
         [] { return toldNothing([] { window->MerExport(); }); },
         [] {
             return QStringList{diary(), elsewhereFile("MerrowinPlan.pdf")};
         },
         false, kExportKillPoints, false, true},
        {"ExportChartsPdfElsewhere",
         [] {
             makeCurrentDiary(kExportDays);
             QDir().mkpath(elsewhereFolder());
             placeOldExport(elsewhereFile("MerrowinCharts.pdf"));
         },
         [] { openForExport(); },
         [] {
             return toldNothing([] {
                 PrintPdfShared::ExportFlashChartsWithProgress(window, MerDate::DayFromText(dayText(0)),
                                                               elsewhereFile("MerrowinCharts.pdf"),
                                                               MerDate::DayFromText(dayText(29)));
             });
         },
         [] {
             return QStringList{diary(), elsewhereFile("MerrowinCharts.pdf")};
         },
         false, kExportKillPoints, false, true},
    };
    return paths;
}

const WritePath* find(const QString& name)
{
    for (const WritePath& p : all())
        if (name == QLatin1String(p.name))
            return &p;
    return nullptr;
}

} // namespace WritePaths
