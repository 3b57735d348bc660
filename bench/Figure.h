#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The measurements of one quantity, one per run.
class Samples
{
public:
    void add(double value) { m_values.push_back(value); }
    bool empty() const { return m_values.empty(); }
    const std::vector<double>& values() const { return m_values; }

    double median() const; // the mean of the two middle values for an even count
    double minimum() const;
    double maximum() const;

private:
    std::vector<double> m_values;
};

enum class Unit { Seconds, Megabytes };

// A goal of a figure: at most `ratio` times its baseline, or at most `limit` in its own unit.
struct Goal
{
    std::optional<double> ratio;
    std::optional<double> limit;

    // Whether a median value (and its baseline's median) meets it.
    bool metBy(double value, double baseline) const;
};

// One line of the table: a figure beside its physical baseline, measured in the same run.
struct Figure
{
    QString key;   // its name in the JSON file
    QString title; // its name in the table
    Unit unit = Unit::Seconds;
    Samples value;
    QString baselineTitle; // empty for a figure measured against its goal alone
    Samples baseline;
    std::optional<Goal> goal;
    QStringList notes = {}; // lines printed under it, such as what was seen while it was measured
};
