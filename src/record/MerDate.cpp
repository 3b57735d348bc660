#include "record/MerDate.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "platform/Dialogs.h"
#include "support/GlobalFunctions.h"

#include <QStringList>

MerDate::MerDate()
{
    InitDate();
}

void MerDate::InitDate()
{
    DateT = Date();
    IntExercise = -1;
    intFelt = 0;
    IntSleepHours = -1;
    IntSleepQuality = 0;
    IntThingsWent = 0;
    TxtNotes.clear();
    TxtStraTegies.clear();
    TxtSymptoms.clear();
    TxtTriggers.clear();
    intmedications = 3;
    IsRec = false;
}

void MerDate::LoadDateForDay(const Date& day)
{
    InitDate();
    DateT = day;
    const QString key = GlobalFunctions::SQLDateStr(day);
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return;
    const QString location = QStringLiteral("MerDate.LoadDateForDay");
    QString failure;
    {
        QMutexLocker lock(&db->accessMutex());
        if (!db->Connect()) {
            failure = db->ErrorMessage() + QStringLiteral(" (") + location + QStringLiteral(")");
            lock.unlock();
            Dialogs::message(failure);
            return;
        }
        const QString sql = QStringLiteral("SELECT DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, "
                                           "IntExercise, intmedications FROM Merdate WHERE DatMerrowin = ?");
        auto rs = db->SQLSelect(sql, {key});
        if (!rs || db->Error()) {
            failure = db->ErrorMessage() + QStringLiteral("(") + location + QStringLiteral(")\n") + sql;
            db->Close();
            lock.unlock();
            Dialogs::message(failure);
            return;
        }
        if (!rs->IsEOF()) {
            intFelt = rs->Field(QStringLiteral("intFelt")).IntegerValue();
            IntThingsWent = rs->Field(QStringLiteral("IntThingsWent")).IntegerValue();
            IntSleepQuality = rs->Field(QStringLiteral("IntSleepQuality")).IntegerValue();
            IntExercise = rs->Field(QStringLiteral("IntExercise")).IntegerValue();
            const SqlField hours = rs->Field(QStringLiteral("IntSleepHours"));
            IntSleepHours = hours.IsNull() ? -1 : hours.DoubleValue();
            const QString items = QStringLiteral(
                "SELECT RecordItemDefine.Caption AS Caption, RecordItem.ItemValue AS ItemValue FROM RecordItem "
                "LEFT JOIN RecordItemDefine ON RecordItem.ItemID = RecordItemDefine.ID "
                "WHERE RecordItem.NoteDate = ? AND RecordItemDefine.Type = ?");
            for (int type : {1, 2, 0}) {
                QString text;
                if (auto list = db->SQLSelect(items, {key, type})) {
                    for (; !list->IsEOF(); list->MoveNext()) {
                        const int value = list->Field(QStringLiteral("ItemValue")).IntegerValue();
                        text += list->Field(QStringLiteral("Caption")).StringValue();
                        text += value == 0 ? QStringLiteral(",") : QStringLiteral(" (%1),").arg(value);
                    }
                }
                (type == 0 ? TxtStraTegies : type == 1 ? TxtTriggers : TxtSymptoms) = text;
            }
            intmedications = rs->Field(QStringLiteral("intmedications")).IntegerValue();
            IsRec = true;
        }
        rs->Close();
        db->Close();
    }
    TxtNotes = SqlFirstItemvalue(QStringLiteral("SELECT TxtNotes FROM Merdate WHERE DatMerrowin = ?"), {key},
                                 QStringLiteral("TxtNotes"), -1);
}

QString MerDate::SqlFirstItemvalue(const QString& sql, const QVariantList& values, const QString& column, int n)
{
    const QStringList rows = GlobalFunctions::GetSqlToValues(sql, column, values);
    if (rows.isEmpty())
        return {};
    if (n <= 1)
        return rows.first();
    return n > rows.size() ? rows.last() : rows.at(n - 1);
}
