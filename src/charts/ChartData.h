#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "database/SqlHelpers.h"
#include "platform/Date.h"

// One recorded day prepared for the charts: the core values as chart-ready texts, the notes and
// the day's items of the three groups as HTML lines, and the two item searches the charts
// document asks. Rows are built by ChartsShared::GetDataForCharts (or LoadData for one day);
// readers treat a loaded row as read-only.
class ChartData
{
public:
    ChartData();

    // Fills the row for the day from the diary database; true when the day is a recorded day.
    bool LoadData(const Date& day);

    // The rows of every recorded day from the first to the last day (both included), in day
    // order, read by one query with the days' items joined. A failed connection is shown with
    // the place in parentheses, unless the reach is quiet, and noted in it; any failure gives no
    // rows.
    static QList<ChartData> LoadRange(const Date& first, const Date& last, const QString& place,
                                      const SqlHelpers::Reach& reach = {});
    // The same rows with the core values only (what the overviews draw): no items, no notes, and
    // the day as its stored text (SQLData) alone, without CurrDate and ShortDate.
    static QList<ChartData> LoadValues(const Date& first, const Date& last, const QString& place,
                                       const SqlHelpers::Reach& reach = {});
    // The queries of LoadRange and LoadValues; their two values are the first and the last day
    // as 'YYYY-MM-DD'.
    static const QString& RangeQuery();
    static const QString& ValuesQuery();

    // Whether the item of that caption (as stored, not escaped) is among the row's items of the
    // kind "Stay", "Trigger" or "Symptom". The whole caption is compared: "Walk" never matches
    // "Long Walk".
    bool SeartItemIsCheck(const QString& name, const QString& kind) const;
    // The rating with which that item was recorded; 0 when it has none or was not recorded.
    qint32 SeartItemValue(const QString& name, const QString& kind) const;

    // "<", ">" and '"' (and '&' first) as HTML character entities.
    static QString EscapeHtml(const QString& text);
    // Notes as HTML: escaped, each line end one "<br>".
    static QString NotesHtml(const QString& notes);

    QString Coped;
    std::optional<Date> CurrDate;
    QString Exercise;
    bool MedicationTaken = false;
    QString Mood;
    QString NotesText;
    bool NotesWritten = false;
    QString ShortDate;
    QString SleepHours;
    QString SleepQuality;
    QString SQLData;
    QString Strategies;
    QString Symptoms;
    QString Triggers;

private:
    // The rows of a range query of the columns of kRangeQuery; with `valuesOnly` the day as text.
    static QList<ChartData> load(const QString& query, const Date& first, const Date& last, const QString& place,
                                 bool valuesOnly, const SqlHelpers::Reach& reach);

    struct Item
    {
        QString caption;
        qint32 value = 0;
    };

    void InitSelf();
    // Appends one item of group type 0, 1 or 2; other types belong to no group.
    void addItem(int type, const QString& caption, qint32 value);
    const QList<Item>* itemsOfKind(const QString& kind) const;
    // The items as HTML lines: the escaped caption, " (rating)" when rated, and "<br>".
    static QString itemLines(const QList<Item>& items);

    QList<Item> m_strategies;
    QList<Item> m_triggers;
    QList<Item> m_symptoms;
};
