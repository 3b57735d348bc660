// The record page's side of the main window: the day's items, showing, clearing and saving
// the day, deleting and filling days, the record page's controls and title-bar commands.
#include "app/Window_main.h"

#include "app/App.h"
#include "controls/ClickableSlider.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/SubToolbar.h"
#include "controls/TextAreaUndoable.h"
#include "controls/Window_DateRange.h"
#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerDatabase.h"
#include "database/MerPlanData.h"
#include "database/MerSettings.h"
#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "modules/ModController.h"
#include "modules/ModShared.h"
#include "modules/NewModulesControl.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "platform/LiteralCaption.h"
#include "platform/SqlDatabase.h"
#include "record/CoreDataShared.h"
#include "record/GoalsData.h"
#include "record/MerDate.h"
#include "record/NotesPlanBox.h"
#include "record/OptionItem.h"
#include "record/RecordShared.h"
#include "record/UpDownArrows.h"
#include "record/Window_core.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"
#include "support/ThemeColors.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>

namespace {
const QString kFailedToSave = QStringLiteral("Failed to save data.");

// A reading of the record pages that the diary refused: what the user was to see ("this day"),
// the database's error and the reading's place.
struct Unread
{
    QString what;
    SqlHelpers::Failure failure;
    QString place;
};

// All that one showing could not read, in one box: "This day and your goals could not be read",
// with the cause in plain words when the readings share it and each message of the diary, with
// its place, as the detail. A reading that gave no message (no diary at all) tells nothing.
void tellUnread(const QList<Unread>& unread)
{
    QStringList things;
    QStringList details;
    std::optional<int> code;
    bool oneCause = true;
    for (const Unread& u : unread) {
        if (u.failure.message.isEmpty())
            continue;
        if (!things.contains(u.what))
            things.append(u.what);
        const QString detail = SqlHelpers::MessageAt(u.failure, u.place);
        if (!details.contains(detail))
            details.append(detail);
        if (!code)
            code = u.failure.code;
        else if (SqlHelpers::CauseOf(u.failure.code).why != SqlHelpers::CauseOf(*code).why)
            oneCause = false;
    }
    if (things.isEmpty())
        return;
    const QString last = things.takeLast();
    QString said = things.isEmpty() ? last : things.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    said[0] = said.at(0).toUpper();
    SqlHelpers::ShowUnread(oneCause ? *code : 0, details.join(QLatin1Char('\n')),
                           said + QStringLiteral(" could not be read"));
}
} // namespace

// ---- The day's items ------------------------------------------------------------------------

void Window_main::LoadAllRecordItems()
{
    RecordShared::EnsureIndexes();
    // The three groups through the diary's own connection, which the window's opening keeps open:
    // a connection of their own would read the diary's schema anew.
    MerDatabase* const database = GlobalFunctions::db.get();
    const QMutexLocker<QRecursiveMutex> lock(database ? &database->accessMutex() : nullptr);
    const bool connected = database && database->Connect();
    m_itemsUnread.reset();
    if (database && !connected)
        m_itemsUnread = std::make_pair(database->ErrorCode(), database->ErrorMessage());
    for (int type : {0, 2, 1}) {
        CoreDataShared::Group group = CoreDataShared::GroupOf(type);
        group.Items.clear();
        group.Values.clear();
        if (connected && !m_itemsUnread && !LoadForType(*database, group.Items, group.Values, group.UIType))
            m_itemsUnread = std::make_pair(database->ErrorCode(), database->ErrorMessage());
    }
    // Some of the items are no items: none is shown.
    if (m_itemsUnread)
        for (int type : {0, 1, 2}) {
            CoreDataShared::GroupOf(type).Items.clear();
            CoreDataShared::GroupOf(type).Values.clear();
        }
    if (connected)
        database->Close();
    for (int type : {0, 1, 2})
        CoreDataShared::RebuildIndex(type);
}

bool Window_main::LoadForType(SqlDatabase& conn, QList<ItemDefinitionPtr>& definitions, QList<RecordDataItem>& values,
                              const QString& group)
{
    const std::unique_ptr<RecordSet> rs = conn.SQLSelect(
        QStringLiteral(
            "SELECT ID, Caption, CanBeShowed, CanBeMarked FROM RecordItemDefine WHERE UIType = ? ORDER BY Number"),
        {group});
    if (conn.Error() || !rs)
        return false;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        auto definition = std::make_shared<ItemDefinition>();
        definition->ID = rs->Field(QStringLiteral("ID")).IntegerValue();
        definition->CanBeMarked = rs->Field(QStringLiteral("CanBeMarked")).BooleanValue();
        definition->CanBeShowed = rs->Field(QStringLiteral("CanBeShowed")).BooleanValue();
        definition->Caption = rs->Field(QStringLiteral("Caption")).StringValue();
        definitions.append(definition);
        RecordDataItem value;
        value.ID = definition->ID;
        values.append(value);
    }
    rs->Close();
    return true;
}

void Window_main::RefreshRecordItems(int type)
{
    const CoreDataShared::Group group = CoreDataShared::GroupOf(type);
    const int base = group.Base;
    if (ccOptionItem.size() < base + 24)
        return;
    int count = 0;
    int last = base;
    bool shown = false;
    for (const ItemDefinitionPtr& definition : group.Items) {
        if (!definition->CanBeShowed)
            continue;
        OptionItem* row = ccOptionItem[base + count];
        last = base + count;
        row->ID = definition->ID;
        row->setArrowVisible(definition->CanBeMarked);
        row->setCaption(definition->Caption);
        if (const RecordDataItem* value = CoreDataShared::ValueOf(type, row->ID)) {
            row->NotUpdate = true;
            row->setChecked(value->HasChecked);
            row->setValue(value->Mark);
            row->NotUpdate = false;
        }
        row->setVisible(true);
        shown = true;
        if (last == base + 23)
            break;
        ++count;
    }
    if (!shown)
        ccOptionItem[base]->setVisible(false);
    for (int i = shown ? last + 1 : base + 1; i <= base + 23; ++i)
        ccOptionItem[i]->setVisible(false);
}

void Window_main::RefreshAllRecordItems()
{
    const bool edited = IsChange;
    for (int type : {0, 1, 2})
        RefreshRecordItems(type);
    IsChange = edited;
}

// The item rows fill four columns of six per group, the groups one under the other in the
// three bands of the page panel.
void Window_main::SetCoreDateItems()
{
    const int T = MerPanel->y();
    const int H = MerPanel->height();
    int left = 275;
    int top = T - 3;
    int B = top;
    for (int i = 0; i < ccOptionItem.size() && i < 72; ++i) {
        OptionItem* row = ccOptionItem[i];
        row->Type = i < 24 ? 0 : i < 48 ? 1 : 2;
        row->setParent(page(0));
        row->setGeometry(left, top, row->width(), row->height());
        if (i == 23) {
            top = T + H / 3 - 2;
            left = 275;
            B = top;
        } else if (i == 47) {
            top = T + 2 * (H / 3) - 2;
            left = 275;
            B = top;
        }
        if (top == B + 110) {
            top = B;
            left += 170;
        } else if (i != 23 && i != 47) {
            top += 22;
        }
    }
    SetRecordTabOrder();
    SetDayEditable(!DayLoadFailed);
}

// ---- Showing and clearing a day -------------------------------------------------------------

void Window_main::LoadDateForDay(const Date& day, const QList<NotesPlanBox*>& goalLists)
{
    SubBar->setFromDateText(day.LongDate());
    SubBar->setToDateText(SubBar->FromDateText());
    editDate = day;
    chartDate = day;
    reportDateStart = day;
    reportDateEnd = day;
    // Items that could not be read before are read again.
    if (m_itemsUnread)
        LoadAllRecordItems();
    DateInit();
    // A day that could not be read whole is locked, so no save can write over its stored row; so is
    // a day whose items could not be read.
    DayLoadFailed = LoadDateForDayV3(day, false, goalLists) != int(RecordShared::Read::Done) || m_itemsUnread;
    SetDayEditable(!DayLoadFailed);
    RefreshAllRecordItems();
}

void Window_main::DateInit()
{
    DateInitV3();
}

void Window_main::DateInitV3()
{
    SetSleepHoursByCode = true;
    Slider_feel11->setValue(0);
    Slider_feel1111->setValue(0);
    Slider_feel111->setValue(0);
    EditField1->setText(QString());
    Slider_feel1211->setValue(Slider_feel1211->minimum());
    ShowDayNote(QString());
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) {
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    RadioButton3->setChecked(true);
    for (int type : {1, 0, 2})
        for (RecordDataItem& value : CoreDataShared::GroupOf(type).Values) {
            value.HasChecked = false;
            value.Mark = 0;
        }
    IsChange = false;
    SetSleepHoursByCode = false;
}

int Window_main::LoadDateForDayV3(const Date& day, bool wholeOnly, const QList<NotesPlanBox*>& goalLists)
{
    bool found = false;
    RecordShared::DayValues values;
    QList<RecordShared::ItemRow> items;
    RecordShared::Read read = RecordShared::Read::NotConnected;
    QList<qint32> goalTypes;
    for (const NotesPlanBox* goals : goalLists)
        goalTypes.append(goals->Type);
    QList<std::optional<QList<GoalsData>>> goalsRead;
    QList<Unread> unread;
    const auto readAll = [&] {
        found = false;
        values = {};
        items.clear();
        goalsRead = QList<std::optional<QList<GoalsData>>>(goalTypes.size());
        unread.clear();
        bool connected = false;
        SqlHelpers::Failure failure;
        read = RecordShared::ReadDay(GlobalFunctions::SQLDateStr(day), found, values, items,
                                     {.connected = &connected, .quiet = true, .failure = &failure});
        QString place = RecordShared::ReadDayPlace();
        if (read != RecordShared::Read::Done)
            unread.append(
                {wholeOnly ? QStringLiteral("the previous record") : QStringLiteral("this day"), failure, place});
        for (qsizetype i = 0; i < goalTypes.size(); ++i) {
            const QString what =
                goalTypes.at(i) == 1 ? QStringLiteral("your short term goals") : QStringLiteral("your long term goals");
            // A diary that could not be opened is not asked again, to wait for it once more.
            if (!connected) {
                unread.append({what, failure, place});
                continue;
            }
            SqlHelpers::ReadAnswer<QList<GoalsData>> goals =
                GoalsData::LoadAll(goalTypes.at(i), {.connected = &connected, .quiet = true});
            place = GoalsData::LoadAllPlace();
            if (goals.ok()) {
                goalsRead[i] = std::move(goals).value();
            } else {
                failure = goals.failure();
                unread.append({what, failure, place});
            }
        }
    };
    MerDatabase* const database = GlobalFunctions::db.get();
    if (database && isVisible()) {
        // The reads take a moment, so they are made at once; only a diary that another program
        // holds makes them wait, and they wait for it behind the busy window, the window drawing
        // meanwhile.
        {
            const QMutexLocker<QRecursiveMutex> lock(&database->accessMutex());
            const int wait = database->busyTimeout();
            database->setBusyTimeout(0);
            readAll();
            database->setBusyTimeout(wait);
        }
        if (std::any_of(unread.cbegin(), unread.cend(),
                        [](const Unread& u) { return SqlDatabase::IsBusyCode(u.failure.code); }))
            BusyWork::run(QStringLiteral("Merrowin is reading your diary."), readAll, this);
    } else {
        readAll();
    }
    // Both goals lists unread are the goals.
    if (goalTypes.size() == 2 && !goalsRead.at(0) && !goalsRead.at(1))
        for (Unread& u : unread)
            if (u.what.endsWith(QLatin1String(" goals")))
                u.what = QStringLiteral("your goals");
    const bool measuresRead = read == RecordShared::Read::Done || read == RecordShared::Read::ItemsFailed;
    if (found && measuresRead && (!wholeOnly || read == RecordShared::Read::Done)) {
        Slider_feel11->setValue(values.Felt);
        Slider_feel1111->setValue(values.ThingsWent);
        Slider_feel111->setValue(values.SleepQuality);
        Slider_feel1211->setValue(values.Exercise < 0 ? Slider_feel1211->minimum() : values.Exercise);
        SetSleepHoursByCode = true;
        if (values.SleepHours.isNull() || values.SleepHours.toDouble() < 0)
            EditField1->setText(QString());
        else
            EditField1->setText(RecordShared::HoursText(values.SleepHours.toDouble()));
        SetSleepHoursByCode = false;
        if (values.Medications == 1)
            RadioButton1->setChecked(true);
        else if (values.Medications == 2)
            RadioButton2->setChecked(true);
        else if (values.Medications == 3)
            RadioButton3->setChecked(true);
        ShowDayNote(values.Notes);
        for (const RecordShared::ItemRow& row : items) {
            if (row.Type < 0 || row.Type > 2)
                continue;
            if (RecordDataItem* value = CoreDataShared::ValueOf(row.Type, row.ID)) {
                value->HasChecked = row.Checked;
                value->Mark = row.Value;
            }
        }
    }
    for (qsizetype i = 0; i < goalLists.size(); ++i)
        goalLists.at(i)->ShowGoals(goalsRead.at(i));
    IsChange = false;
    if (m_itemsUnread && !wholeOnly)
        unread.append({QStringLiteral("the lists of your strategies, triggers and symptoms"),
                       {m_itemsUnread->first, m_itemsUnread->second},
                       QStringLiteral("Window_main.LoadAllRecordItems")});
    tellUnread(unread);
    return int(read);
}

void Window_main::SetDayEditable(bool editable)
{
    for (QWidget* control :
         {static_cast<QWidget*>(Slider_feel11), static_cast<QWidget*>(Slider_feel1111),
          static_cast<QWidget*>(Slider_feel111), static_cast<QWidget*>(Slider_feel1211),
          static_cast<QWidget*>(EditField1), static_cast<QWidget*>(UpDownArrows1), static_cast<QWidget*>(GroupBox6)})
        control->setEnabled(editable);
    m_heldNoteEditable = editable;
    if (m_notesBuilt)
        m_notes.EdfNote->setReadOnly(!editable);
    for (OptionItem* row : ccOptionItem)
        row->setEnabled(editable);
}

void Window_main::LoadCoreDataTitles()
{
    const MerCoreDefine* titles = GlobalFunctions::db ? GlobalFunctions::db->CoreDefine.get() : nullptr;
    if (!titles)
        return;
    SttRecordTitle[0]->setText(titles->Long1);
    SttRecordTitle[1]->setText(titles->Long2);
    SttRecordTitle[3]->setText(titles->Long3);
    SttRecordTitle[2]->setText(titles->Long4);
    SttRecordTitle[4]->setText(titles->Long5);
    SttRecordTitle[5]->setText(titles->Long6);
    const struct
    {
        QLabel* low;
        QLabel* high;
        const QString& lowText;
        const QString& highText;
    } scales[] = {{StaticText4, StaticText7, titles->LabelDepress, titles->LabelElevate},
                  {StaticText19, StaticText2, titles->LabelNotWell, titles->LabelVeryWell},
                  {StaticText5, StaticText6, titles->LabelPoor, titles->LabelGreat},
                  {StaticText13, StaticText27, titles->LabelMinutes, titles->LabelText}};
    for (const auto& scale : scales) {
        scale.low->setText(scale.lowText);
        scale.high->setText(scale.highText);
        const Qt::Alignment vertical = scale.low->alignment() & Qt::AlignVertical_Mask;
        if (!scale.lowText.isEmpty() && scale.highText.isEmpty()) {
            // Only the low end: centred under the whole slider.
            scale.low->resize(scale.high->x() + scale.high->width() - scale.low->x(), scale.low->height());
            scale.high->hide();
            scale.low->setAlignment(Qt::AlignHCenter | vertical);
        } else {
            scale.low->resize(100, scale.low->height());
            scale.high->show();
            scale.low->setAlignment(Qt::AlignLeft | vertical);
        }
    }
    RadioButton1->setText(LiteralCaption(titles->LabelYes));
    RadioButton2->setText(LiteralCaption(titles->LabelNo));
    RadioButton3->setText(LiteralCaption(titles->LabelNA));
}

void Window_main::CustomizeCoreTitles()
{
    // The shown day is saved first: reloading it afterwards must not drop its edits.
    if (IsChange) {
        DateCheck();
        if (!Save(false)) {
            KestrinAssert::OutputLog(false, QStringLiteral("Window_main.CustomizeCoreTitles"), QString(), kFailedToSave,
                                     false);
            return;
        }
    }
    Window_core dialog;
    dialog.ShowDialog();
    LoadCoreDataTitles();
    LoadDateForDay(d);
}

// ---- Saving a day ---------------------------------------------------------------------------

bool Window_main::Save(bool force)
{
    const QList<NotesPlanBox*> goalLists = GoalLists();
    for (NotesPlanBox* goals : goalLists)
        goals->FinishEdit();
    if (ModCtrl)
        ModCtrl->FinishEdits();
    // A write goes ahead only over a fresh backup copy, one for the whole save, and a save that
    // writes nothing makes none. On the Modules page the module save makes it when its grids or
    // remembered properties hold something to write (IsChange stays set there while it is shown).
    const bool modulesPage = MerPanel->currentIndex() == 1 && !force;
    const bool day = IsChange && !modulesPage;
    QStringList writes;
    for (NotesPlanBox* goals : goalLists)
        if (goals->IsChanged())
            writes << goals->NotSaved();
    if (day)
        writes << QStringLiteral("This day was not saved");
    ModShared::WriteScope oneBackup;
    // What the goals lists and the day could not store is told in one box.
    std::optional<SqlHelpers::RefusedWrites> refused(std::in_place);
    if (!writes.isEmpty() && !ModShared::BackupFirst(SqlHelpers::NotSavedOf(writes)))
        return false;
    for (NotesPlanBox* goals : goalLists)
        goals->Save();
    if (modulesPage) {
        refused.reset();
        return !ModCtrl || ModCtrl->SaveAllModules();
    }
    if (!IsChange)
        return true;
    return SaveCoreDataAndNotes();
}

bool Window_main::IsContinue()
{
    if (!IsChange)
        return true;
    return Save(false);
}

bool Window_main::SaveCoreDataAndNotes()
{
    if (DayLoadFailed) {
        // The page was locked: nothing on it can differ from the stored day.
        IsChange = false;
        return true;
    }
    DateCheck();
    qint32 medication = 0;
    if (RadioButton1->isChecked())
        medication = 1;
    if (RadioButton2->isChecked())
        medication = 2;
    if (RadioButton3->isChecked())
        medication = 3;
    const QString day = GlobalFunctions::SQLDateStr(editDate);
    RecordShared::DayValues values;
    values.Felt = Slider_feel11->value();
    values.ThingsWent = Slider_feel1111->value();
    values.SleepQuality = Slider_feel111->value();
    values.SleepHours =
        EditField1->text().isEmpty() ? QVariant() : QVariant(RecordShared::HoursValue(EditField1->text()));
    values.Exercise = Slider_feel1211->value() < 0 ? -1 : Slider_feel1211->value();
    values.Medications = medication;
    values.Notes = DayNote();
    if (!RecordShared::WriteDay(
            day, values,
            {&CoreDataShared::CurrentStay, &CoreDataShared::CurrentSymptoms, &CoreDataShared::CurrentTiggers}))
        return false;
    IsChange = false;
    return true;
}

void Window_main::DateCheck()
{
    SetSleepHoursByCode = true;
    EditField1->setText(EditField1->text().trimmed());
    const QString text = EditField1->text();
    if (!text.isEmpty()) {
        const double hours = RecordShared::HoursValue(text);
        const QString shown = RecordShared::HoursText(hours);
        if (shown != text)
            EditField1->setText(shown);
        if (hours > 24)
            EditField1->setText(QStringLiteral("24"));
        else if (hours < 0)
            EditField1->setText(QStringLiteral("0"));
    }
    SetSleepHoursByCode = false;
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked() && !RadioButton3->isChecked())
        RadioButton3->setChecked(true);
}

bool Window_main::IsHaveData()
{
    if (Slider_feel11->value() != 0 || Slider_feel1111->value() != 0 || Slider_feel111->value() != 0 ||
        Slider_feel1211->value() >= 0 || !EditField1->text().isEmpty() || !DayNote().isEmpty() ||
        RadioButton1->isChecked() || RadioButton2->isChecked())
        return true;
    for (int type : {0, 2, 1})
        for (const RecordDataItem& value : CoreDataShared::GroupOf(type).Values)
            if (value.HasChecked || value.Mark > 0)
                return true;
    return false;
}

// ---- Deleting and filling days --------------------------------------------------------------

namespace {
// Whether the day may hold module rows that a delete or a fill would take: a check that could
// not be read counts as rows, so that nothing goes unasked. A diary that cannot be opened at all
// takes no write either, and the write says so in its own words.
bool mayHoldModuleRows(const ModController* modules, const Date& day)
{
    if (!modules)
        return false;
    const SqlHelpers::Exists rows = modules->IsHaveData(day);
    if (rows.failed())
        return rows.failure().code != SqlDatabase::CantOpenErrorCode;
    return rows.value();
}
} // namespace

void Window_main::RemoveCurrentDay()
{
    const Date day = editDate;
    // A day that could not be read may hold data: it is never deleted unasked. A diary that
    // cannot be opened is told by the delete, in its own words.
    const bool hasData = DayLoadFailed || IsHaveData() || mayHoldModuleRows(ModCtrl.get(), day);
    if (hasData && !GlobalFunctions::ShowMsgYesNoDialog(QStringLiteral("Do you want to delete the data of ") +
                                                            SubBar->FromDateText() + QStringLiteral("?"),
                                                        QString(), windowTitle(), nullptr, QStringLiteral("Delete"),
                                                        QStringLiteral("Don't Delete")))
        return;
    Delete(day);
}

void Window_main::Delete(const Date& day)
{
    if (!GlobalFunctions::BackupBeforeWrite())
        return;
    // The day's module rows go in the same transaction as its record: all of it or nothing.
    if (!DeleteCoreDateAndNotes(day))
        return;
    RefreshAllRecordItems();
    if (GlobalFunctions::TurnOnModule && ModCtrl && MerPanel->currentIndex() == 1) {
        ModCtrl->Refresh();
        IsChange = true;
    }
}

namespace {
// The module rows of the days, deleted with the record page's rows when the module switch is on.
RecordShared::MoreStatements moduleRowsOf(bool modules, const Date& first, const Date& last)
{
    if (!modules)
        return {};
    return [first, last](SqlDatabase& db) { return ModController::DeleteOn(db, first, last); };
}
} // namespace

bool Window_main::DeleteCoreDateAndNotes(const Date& day)
{
    if (!RecordShared::DeleteDay(GlobalFunctions::SQLDateStr(day),
                                 moduleRowsOf(GlobalFunctions::TurnOnModule && ModCtrl, day, day)))
        return false;
    DateInit();
    DayLoadFailed = false;
    SetDayEditable(true);
    return true;
}

void Window_main::ShowClearDialog()
{
    try {
        // The range dialog reloads the page afterwards: an edited day is saved first, and one
        // that cannot be saved keeps its edits and stops the command.
        if (IsChange && !Save(false)) {
            KestrinAssert::OutputLog(false, QStringLiteral("Window_main.ShowClearDialog"), QString(), kFailedToSave,
                                     false);
            return;
        }
        SavePlanOnLeave();
        std::optional<Date> start;
        std::optional<Date> end;
        if (!Window_DateRange::ShowDialog(start, end, true, QStringLiteral("Remove"), QStringLiteral("Remove Data"),
                                          QStringLiteral("Click Remove to delete data in the following date range:"),
                                          nullptr))
            return;
        Dialogs::MessageBox question;
        question.icon = Dialogs::Icon::Question;
        question.title = windowTitle();
        question.message = QStringLiteral("Do you want to remove the data in the range you set?");
        question.actionCaption = QStringLiteral("Yes");
        question.alternateCaption = QStringLiteral("No");
        question.escapeButton = Dialogs::Button::Alternate;
        if (Dialogs::showMessageBox(question) != Dialogs::Button::Action)
            return;
        SqlHelpers::Failure failure;
        if (!RemoveData(*start, *end, &failure))
            SqlHelpers::ShowFailedWrite(failure.code, QStringLiteral("Failed to delete the data in the range you set."),
                                        failure.message,
                                        QStringLiteral("The data in the range you set was not deleted"));
    } catch (...) {
        Dialogs::message(QStringLiteral("An internal error occurred in Window_main.ShowClearDialog."));
    }
}

bool Window_main::RemoveData(const Date& firstDay, const Date& lastDay, SqlHelpers::Failure* failure)
{
    Date first = firstDay;
    Date last = lastDay;
    if (GlobalFunctions::SQLDateStr(last) < GlobalFunctions::SQLDateStr(first))
        std::swap(first, last);
    const QString from = GlobalFunctions::SQLDateStr(first);
    const QString to = GlobalFunctions::SQLDateStr(last);
    const qint32 count = RecordShared::CountDays(from, to);
    if (count < 0)
        return true; // a diary that cannot be opened, or a count it refused, has been told
    if (count < 1) {
        Dialogs::message(QStringLiteral("There is no data stored in the date range that you set."));
        return true;
    }
    // Without a fresh copy the user decides, told why there is none.
    const GlobalFunctions::BackupOutcome backup = GlobalFunctions::MakeBackupCopy(GlobalFunctions::DBBackFilePath);
    if (!backup.made || !BackFileExisted()) {
        KestrinAssert::OutputLog(false, QStringLiteral("Window_main.RemoveData"), QStringLiteral("Before remove date."),
                                 QStringLiteral("Failed to backup database file."), false);
        Dialogs::MessageBox question;
        question.icon = Dialogs::Icon::Question;
        question.title = windowTitle();
        question.message = QStringLiteral("Failed to backup database file. Do you still want to continue?") +
                           QLatin1Char('\n') +
                           QStringLiteral("If continuing, the data you removed couldn't be restored.");
        // A diary that could not be read for the copy says why in plain words, the copy's own as
        // the detail.
        question.explanation =
            backup.writeMayGoOn ? backup.reason
                                : SqlHelpers::Explanation(
                                      backup.damaged ? SqlDatabase::CorruptErrorCode : backup.readCode, backup.reason);
        question.actionCaption = QStringLiteral("Yes");
        question.alternateCaption = QStringLiteral("No");
        // Yes deletes with no copy to go back to: Return keeps the data, as Escape does.
        question.defaultButton = 1;
        question.escapeButton = Dialogs::Button::Alternate;
        if (Dialogs::showMessageBox(question) != Dialogs::Button::Action)
            return true;
    }
    // The range's module rows go in the same transaction as its records: all of it or nothing.
    SqlHelpers::Failure failed;
    if (!RecordShared::DeleteRange(from, to, failed,
                                   moduleRowsOf(GlobalFunctions::TurnOnModule && ModCtrl, first, last))) {
        if (failure)
            *failure = failed;
        return false;
    }
    const int page = MerPanel->currentIndex();
    if (page == 0 || page == 5)
        LoadDateForDay(d);
    else if (page == 1 && ModCtrl)
        ModCtrl->Refresh();
    else if (page == 2)
        Report(reportDateStart, reportDateEnd, true);
    Dialogs::message(QStringLiteral("The data in the date range that you selected has been removed."));
    return true;
}

void Window_main::FillPreviousRecord()
{
    if (DayLoadFailed || !GlobalFunctions::db)
        return;
    const QString shownText = SubBar->FromDateText();
    const SqlHelpers::ReadAnswer<std::optional<Date>> found =
        MerDate::FindRecordedDay(QStringLiteral("DatMerrowin < ?"), {GlobalFunctions::SQLDateStr(d)},
                                 MerDate::Order::Descending, QStringLiteral("Window_main.FillPreviousRecord"),
                                 QStringLiteral("No data has been filled to any day before currently date."));
    if (!found.ok() || !found.value())
        return;
    const Date source = *found.value();
    const bool hasData = IsHaveData() || mayHoldModuleRows(ModCtrl.get(), editDate);
    // clang-format off
    if (hasData &&
        !GlobalFunctions::ShowMsgYesNoDialog(
            QStringLiteral("Do you want to fill this record with data from the previous day?"),
            QStringLiteral("You have already input some data for the current record which will be lost and couldn't be restored."),
            windowTitle(), nullptr, QStringLiteral("Fill"), QStringLiteral("Don't Fill"), false, true))
        return;
    // clang-format on
    if (!Save(true))
        KestrinAssert::OutputLog(false, QStringLiteral("Window_main.FillPreviousRecord"), QString(), kFailedToSave,
                                 false);
    // The source day is laid over the page only when it could be read whole.
    if (LoadDateForDayV3(source, true) != int(RecordShared::Read::Done))
        return;
    RefreshAllRecordItems();
    SubBar->setFromDateText(shownText);
    if (GlobalFunctions::TurnOnModule && ModCtrl) {
        ModCtrl->Clone(editDate, source);
        if (MerPanel->currentIndex() == 1) {
            ModCtrl->Refresh();
            if (!Save(true))
                KestrinAssert::OutputLog(false, QStringLiteral("Window_main.FillPreviousRecord"), QString(),
                                         kFailedToSave, false);
        }
    }
    IsChange = true;
}

// ---- Title-bar commands ---------------------------------------------------------------------

void Window_main::GroupTitleBack_Action(int index)
{
    ShowPopHelp(index);
}

void Window_main::GroupTitleBack_CustomClick(int index)
{
    CustomItemDefinition(index == 1 ? 2 : index == 2 ? 1 : 0);
}

void Window_main::BBnCustom_Action(int index)
{
    CustomItemDefinition(index);
}

void Window_main::CoreGroupTitle_CustomClick()
{
    CustomizeCoreTitles();
}

void Window_main::BBnCoreCustom_Action()
{
    CustomizeCoreTitles();
}

void Window_main::CustomItemDefinition(int type)
{
    bool saved = true;
    if (IsChange) {
        DateCheck();
        saved = Save(false);
        if (!saved)
            KestrinAssert::OutputLog(false, QStringLiteral("Window_main.CustomItemDefinition"), QString(),
                                     kFailedToSave, false);
    }
    if (CoreDataShared::OpenCustomDialog(type))
        RefreshRecordItems(type);
    // Edits that could not be saved stay marked, so the next save tries again.
    if (saved)
        IsChange = false;
}

// ---- Record page controls -------------------------------------------------------------------

void Window_main::Slider_feel11_ValueChanged()
{
    IsChange = true;
}

void Window_main::Slider_feel1111_ValueChanged()
{
    IsChange = true;
}

void Window_main::Slider_feel111_ValueChanged()
{
    IsChange = true;
}

void Window_main::Slider_feel1211_ValueChanged()
{
    IsChange = true;
}

void Window_main::RadioButton1_Action()
{
    IsChange = true;
}

void Window_main::RadioButton2_Action()
{
    IsChange = true;
}

void Window_main::RadioButton3_Action()
{
    IsChange = true;
}

void Window_main::EdfNote_TextChange()
{
    IsChange = true;
}

void Window_main::EditField1_TextChange()
{
    if (SetSleepHoursByCode)
        return;
    IsChange = true;
    const double hours = RecordShared::HoursValue(EditField1->text());
    const QString limit = hours > 24 ? QStringLiteral("24") : hours == 0 ? QStringLiteral("0") : QString();
    if (limit.isEmpty())
        return;
    // Writing the text it already holds raises no change.
    if (EditField1->text() != limit)
        EditField1->setText(limit);
    EditField1->selectAll();
}

bool Window_main::EditField1_KeyDown(int key)
{
    switch (key) {
    case 9: // Tab moves the focus on
    case 28:
    case 29:
    case 30:
    case 31:
    case 8:
    case 127:
    case 1:
    case 4:
        return false;
    default:
        break;
    }
    if (key <= 0 || key > 0xFFFF || !RecordShared::IsHoursCharacter(QChar(key))) {
        QApplication::beep();
        return true;
    }
    if (RecordShared::HoursValue(EditField1->text()) > 24)
        EditField1->setText(QStringLiteral("24"));
    return false;
}

void Window_main::UpDownArrows1_Up()
{
    float hours = float(RecordShared::HoursValue(EditField1->text()));
    if (hours > 24)
        hours = 24;
    hours += 0.25f;
    if (hours > 24)
        hours -= 24;
    EditField1->setText(RecordShared::HoursText(hours));
}

void Window_main::UpDownArrows1_Down()
{
    float hours = float(RecordShared::HoursValue(EditField1->text()));
    if (hours < 0)
        hours = 0;
    hours -= 0.25f;
    if (hours < 0)
        hours += 24;
    EditField1->setText(RecordShared::HoursText(hours));
}

namespace {
// Draws the numbers of a scale into an off-screen picture and the picture onto the canvas.
void paintScale(QPainter& g, const QList<QPair<QString, int>>& marks)
{
    QPixmap picture(g.device()->width(), g.device()->height());
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        const auto* canvas = dynamic_cast<const QWidget*>(g.device());
        p.setPen(ThemeColors::Text(Qt::black, canvas ? canvas->palette() : QGuiApplication::palette()));
        QFont font = p.font();
        font.setPixelSize(9);
        p.setFont(font);
        const int ascent = QFontMetrics(font).ascent();
        for (const auto& [text, x] : marks)
            p.drawText(x, ascent, text);
    }
    g.drawPixmap(0, 0, picture);
}
} // namespace

void Window_main::SliderTitle_Paint(QPainter& g)
{
    paintScale(g, {{QStringLiteral("1"), 21},
                   {QStringLiteral("2"), 41},
                   {QStringLiteral("3"), 62},
                   {QStringLiteral("4"), 82},
                   {QStringLiteral("5"), 103},
                   {QStringLiteral("6"), 124},
                   {QStringLiteral("7"), 144},
                   {QStringLiteral("8"), 165},
                   {QStringLiteral("9"), 186},
                   {QStringLiteral("10"), 204}});
}

void Window_main::ExerciseSliderTitle_Paint(QPainter& g)
{
    paintScale(g, {{QStringLiteral("0"), 17},
                   {QStringLiteral("10"), 46},
                   {QStringLiteral("20"), 77},
                   {QStringLiteral("30"), 109},
                   {QStringLiteral("40"), 141},
                   {QStringLiteral("50"), 172},
                   {QStringLiteral("60+"), 204}});
}

void Window_main::NotesTitle_Open()
{
    ThemeColors::SetTextColor(m_notes.NotesTitle, QColor(58, 58, 58));
}

void Window_main::CoreDataTitle_Open()
{
    CoreDataTitle->setParent(page(0));
}

void Window_main::ModulesListScroll_Open()
{
    ModulesListScroll->setGeometry(ModulesListScroll->x() + 2, 0, ModulesListScroll->width() - 1, MerPanel->height());
}

void Window_main::ModulesListScroll_ValueChanged()
{
    if (ModCtrl)
        ModCtrl->ScrollChange(false);
}

void Window_main::ControlNoModule_Open()
{
    place(ControlNoModule, ControlNoModule->x(), 46, ControlNoModule->width(), ControlNoModule->height());
}

void Window_main::ControlNoModule_CreateModules()
{
    if (ModCtrl)
        ModCtrl->ShowModulesCustom();
}
