#include "database/SqlHelpers.h"

#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "support/KestrinAssert.h"

namespace SqlHelpers {

QString At(const QString& place)
{
    return QStringLiteral(" (") + place + QLatin1Char(')');
}

void ShowError(const QString& error, const QString& suffix)
{
    Dialogs::message(error + suffix);
}

void ShowInternalError(const Failure& failure, const QString& codeLead)
{
    Dialogs::message(QStringLiteral("An internal error occurred: ") + failure.message + codeLead +
                     QString::number(failure.code) + QLatin1Char(')'));
}

bool ConnectOrShow(SqlDatabase& database, const QString& suffix)
{
    if (database.Connect())
        return true;
    if (database.Error())
        ShowError(database.ErrorMessage(), suffix);
    return false;
}

Failure RollBack(SqlDatabase& database, bool close)
{
    Failure failure{database.ErrorCode(), database.ErrorMessage()};
    database.Rollback();
    if (close)
        database.Close();
    return failure;
}

bool HasTable(SqlDatabase& database, const QString& table)
{
    auto rs = database.SQLSelect(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table});
    return rs && !rs->IsEOF();
}

QString ValueAtRow(RecordSet& rs, const QString& column, qint32 row)
{
    QString result;
    qint32 k = 1;
    while (!rs.IsEOF()) {
        const SqlField field = rs.Field(column);
        if (!field)
            break;
        result = field.StringValue();
        rs.MoveNext();
        ++k;
        if (k > row)
            break;
    }
    return result;
}

QString FirstItemValue(SqlDatabase& database, const QString& place, const QString& sql, const QVariantList& values,
                       const QString& column, qint32 row)
{
    if (!database.Connect()) {
        KestrinAssert::Assert(false, place, QString(),
                              QStringLiteral("Database couldn't be connected. ") + database.ErrorMessage(), false);
        return QString();
    }
    auto rs = database.SQLSelect(sql, values);
    if (database.Error() || !rs) {
        database.Close();
        return QString();
    }
    const QString result = ValueAtRow(*rs, column, row);
    rs->Close();
    database.Close();
    return result;
}

} // namespace SqlHelpers
