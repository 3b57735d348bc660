/*
 * Loads a module's fields, macro and carry-over flag, then turns one day's stored records into
 * rows of cell text for the report. Event_Load must succeed before LoadValues, which works from
 * Fields, ShowLastRecords and Macro. LoadValues adds the rows one by one, and LoadSingleRecord
 * fills each and runs the macro's RecordShow handler on it. Database failures end up in ReadFailed
 * and Failure, while exceptions are shown as messages.
 */
#include "modules/ModOutput.h"

#include "database/MerDatabase.h"
#include "modules/ModMacro.h"
#include "modules/ModRuntimeOutput.h"
#include "modules/ModShared.h"
#include "platform/Dialogs.h"

#include <stdexcept>

// Constructor and destructor are defined here, where ModMacro is complete: the header only
// declares it, and TavMacro's unique_ptr must be able to delete it.
ModOutput::ModOutput() = default;
ModOutput::~ModOutput() = default;

void ModOutput::noteFailure(SqlDatabase& db)
{
    ReadFailed = true;
    Failure = {db.ErrorCode(), db.ErrorMessage()};
}

bool ModOutput::Event_Load()
{
    ReadFailed = false;
    Failure = {};
    Values.clear();
    ModShared::Connection conn(QStringLiteral("ModOutput.Load"));
    if (!conn.ok()) {
        ReadFailed = true;
        return false;
    }
    const SqlHelpers::ReadAnswer<QList<ModFieldOutput>> fields = GetAllFieldsOutput();
    Fields = fields.ok() ? fields.value() : QList<ModFieldOutput>();
    if (!fields.ok()) {
        noteFailure(*conn);
        Fields.clear();
        return false;
    }
    // Ordered by ID, so if a property is stored twice, the row with the highest mprop_id wins.
    auto rs = conn->SQLSelect(QStringLiteral("SELECT mprop_name, mprop_value FROM modprop WHERE mprop_type = ? AND "
                                             "mprop_belongsto = ? AND mprop_name IN (?, ?) ORDER BY mprop_id"),
                              {0, ID, QStringLiteral("ShowLastRecords"), QStringLiteral("Macro")});
    if (!rs) {
        noteFailure(*conn);
        return false;
    }
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString name = rs->Field(QStringLiteral("mprop_name")).StringValue();
        const SqlField value = rs->Field(QStringLiteral("mprop_value"));
        if (name == QLatin1String("ShowLastRecords"))
            ShowLastRecords = value.IntegerValue() == 0;
        else if (name == QLatin1String("Macro"))
            Macro = value.StringValue();
    }
    return true;
}

SqlHelpers::ReadAnswer<QList<ModFieldOutput>> ModOutput::GetAllFieldsOutput()
{
    QList<ModFieldOutput> fields;
    qint64 sum = 0;
    const SqlHelpers::ReadAnswer<QList<qint32>> ids = GetAllFieldsID();
    if (!ids.ok())
        return ids.as<QList<ModFieldOutput>>();
    for (const qint32 id : ids.value()) {
        ModFieldOutput field;
        field.ID = id;
        // One unreadable field fails the whole list, so the report cannot print a module with a
        // column missing. The failure is empty because Event_Load takes the error from the
        // connection.
        if (!field.Load())
            return SqlHelpers::ReadAnswer<QList<ModFieldOutput>>::Failed({});
        sum += field.Width;
        fields << field;
    }
    // Whole percentages in field order, the last field taking what is left (at least 1). Without
    // any width the fields share alike.
    qint32 given = 0;
    // Widths 50, 50 and 100 become 25, 25 and 50; three fields without width get 33, 33 and 34.
    // Giving the last field the remainder absorbs the rounding. Its minimum of 1 can push the
    // total past 100: widths 100 and 0 give 100 and 1.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        ModFieldOutput& field = fields[i];
        if (i == fields.size() - 1) {
            field.Width = qMax(100 - given, 1);
        } else {
            field.Width = sum > 0 ? qRound(field.Width * 100.0 / double(sum)) : qRound(100.0 / double(fields.size()));
            given += field.Width;
        }
    }
    return SqlHelpers::ReadAnswer<QList<ModFieldOutput>>::Of(fields);
}

QString ModOutput::AddUnitToCell(const QString& value, qint32 fieldIndex)
{
    const ModFieldOutput& field = Fields.at(fieldIndex);
    return ModShared::AddUnit(value, field.Unit, field.IsButton, field.NotEditable);
}

QString ModOutput::ParseForDateCell(const QString& isoText, qint32 fieldIndex)
{
    return ModShared::DateCellText(isoText, Fields.at(fieldIndex).DateContent);
}

void ModOutput::LoadValues(const Date& date)
{
    ReadFailed = false;
    Failure = {};
    if (Fields.isEmpty())
        return;
    try {
        Values.clear();
        OriginalDateValues.clear();
        StartDates.clear();
        ModShared::Connection conn(QStringLiteral("ModOutput.LoadValues"));
        if (!conn.ok()) {
            ReadFailed = true;
            return;
        }
        SqlHelpers::ReadAnswer<QList<ModDayRow>> read = LoadDayRows(date, ShowLastRecords, true);
        if (read.failed()) {
            noteFailure(*conn);
            return;
        }
        QList<ModDayRow> rows = std::move(read).value();
        // Hidden rows go before the macro is built, so a day with nothing to show costs no macro
        // setup and leaves the lists empty.
        rows.removeIf([](const ModDayRow& row) { return !row.Shown; });
        if (rows.isEmpty())
            return;
        // A new macro for each day, because its context is bound to the date. The context has to
        // be in place before RecordShow, which does nothing without one.
        TavMacro = std::make_unique<ModMacro>();
        TavMacro->Context = std::make_unique<ModRuntimeOutput>(this, date);
        TavMacro->Initialize(Macro);
        const ModMacro::OneLoad load(*TavMacro); // the macro's runs for the rows share one budget
        const QStringList empty(Fields.size(), QString());
        for (const ModDayRow& row : rows) {
            // The empty row must exist before LoadSingleRecord writes to it by index. While the
            // handler runs for row 2, Values holds rows 0 to 2 and no later ones.
            Values << empty;
            OriginalDateValues << empty;
            StartDates << (row.Record.AtDate ? row.Record.AtDate->ShortDate() : QString());
            LoadSingleRecord(qint32(Values.size()) - 1, row.Values);
        }
    } catch (const std::exception& e) {
        Dialogs::message(QStringLiteral("ModOutput.LoadValues: ") + QString::fromUtf8(e.what()));
    }
}

void ModOutput::LoadSingleRecord(qint32 row, const QHash<qint32, QString>& values)
{
    try {
        for (qsizetype i = 0; i < Fields.size(); ++i) {
            const ModFieldOutput& field = Fields.at(i);
            const auto stored = values.constFind(field.ID);
            // Skipped cells keep the empty text LoadValues put there: buttons, fields of type 4
            // and fields for which the record holds no value.
            if (field.IsButton || field.Type == 4 || stored == values.constEnd())
                continue;
            switch (field.Type) {
            case 2:
                Values[row][i] = ModShared::IsYes(*stored) ? QStringLiteral("Yes") : QStringLiteral("No");
                break;
            case 3:
                Values[row][i] = ParseForDateCell(*stored, qint32(i));
                OriginalDateValues[row][i] = *stored;
                break;
            default:
                Values[row][i] = AddUnitToCell(*stored, qint32(i));
            }
        }
        // Runs after the loop so that the handler finds the row's cells already filled. An
        // exception is caught for this row alone, and LoadValues goes on with the next.
        TavMacro->RecordShow(row);
    } catch (const std::exception& e) {
        Dialogs::message(QStringLiteral("ModOutput.LoadSingleRecord: ") + QString::fromUtf8(e.what()));
    }
}
