#pragma once

#include "database/ReadAnswer.h"
#include "modules/ModRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// One row of a module on a day as it is stored, with what the grid and the report need to show
// it: whether it is shown (an own record, or an alias whose record still exists; markers and
// aliases of vanished records are not) and the stored values of the record whose values it
// shows, by field id (the first stored value of a cell).
struct ModDayRow
{
    ModRecord Record;
    bool Shown = false;
    QHash<qint32, QString> Values;
};

// The base of the two views of a user module: ModData, the definition that the grid and the
// editor work on, and ModOutput, the read-only view of the module report. It holds the module's
// modtable row, loads it by id or by name and lets the subclass complete itself (Event_Load),
// lists the module's fields, reads the module's rows of a day and finds the latest earlier day
// with rows. Nothing is cached: every call reads the diary again. Every operation leaves the
// diary's connection as it found it.
class ModGeneral
{
public:
    virtual ~ModGeneral() = default;

    qint32 ID = 0;
    QString Name;
    qint32 Order = 0;

    // The latest day before the date on which the module has rows of any kind, as
    // 'YYYY-MM-DD'; empty text without a date or without such a day, or why it could not be read.
    virtual SqlHelpers::ReadAnswer<QString> FindLastDayWithData(const std::optional<Date>& date);
    // The module's field ids in display order, or why they could not be read (a diary that
    // cannot be opened is shown as well).
    virtual SqlHelpers::ReadAnswer<QList<qint32>> GetAllFieldsID();
    // Loads the module's row by ID (byID and an ID other than -1), else by its exact Name, then
    // raises Event_Load: true when both went through, false (nothing changed) when there is no
    // such row, or why it could not be read (the row, or in Event_Load).
    virtual SqlHelpers::Exists Load(bool byID);
    // The module's rows of the day, of every kind, in their order, or why they could not be read.
    virtual SqlHelpers::ReadAnswer<QList<ModRecord>> LoadRecords(const QString& sqlDate);

    // The modules whose Hide property is not "0" (a NULL or empty Hide counts as shown; a
    // module without a Hide row is not listed), in display order, or why they could not be read.
    static SqlHelpers::ReadAnswer<QList<qint32>> ListVisibleModIDs();

    // The module's rows of the day with their values, read in one query; when the day has no row
    // and `useLast` is set, those of the latest earlier day with rows, each own record of it
    // turned into an alias of itself. A failure when anything could not be read.
    SqlHelpers::ReadAnswer<QList<ModDayRow>> LoadDayRows(const Date& date, bool useLast, bool withValues);
    // The same, from the day's rows of the module already read (ReadDayRows): the latest earlier
    // day's when there are none and `useLast` is set.
    SqlHelpers::ReadAnswer<QList<ModDayRow>> LoadDayRows(const Date& date, QList<ModDayRow> dayRows, bool useLast,
                                                         bool withValues);
    // The rows of the day of several modules with their values, read in one query, by module id
    // (a module without rows has no entry), or why they could not be read.
    static SqlHelpers::ReadAnswer<QHash<qint32, QList<ModDayRow>>> ReadDayRows(const QList<qint32>& modules,
                                                                               const Date& date, bool withValues);

protected:
    // Completes the object once its row is read; a class without a handler answers false.
    virtual bool Event_Load() { return false; }

private:
    SqlHelpers::ReadAnswer<QList<ModDayRow>> readDay(const QString& day, bool withValues);
    static SqlHelpers::ReadAnswer<QHash<qint32, QList<ModDayRow>>> readDay(const QList<qint32>& modules,
                                                                           const QString& day, bool withValues);
    SqlHelpers::ReadAnswer<QString> lastDayBefore(const QString& day);
};
