#pragma once

#include "Figure.h"

#include <QJsonObject>
#include <QList>
#include <QString>

class QTextStream;

// What the figures were measured on, for the table's heading and the JSON file.
struct RunInfo
{
    QString diaryDescription; // one line for the heading
    QJsonObject diary;        // the same for the JSON file
    qint64 diaryBytes = 0;
    int runs = 0;
};

namespace Report {

// The table: per figure its median, minimum and maximum, each beside its baseline's and as a
// ratio to it, with the figure's goal and whether the median meets it.
void printTable(QTextStream& out, const RunInfo& info, const QList<Figure>& figures);
// The same figures with every sample, for comparing runs; false with `error` set on failure.
bool writeJson(const QString& path, const RunInfo& info, const QList<Figure>& figures, QString* error);

} // namespace Report
