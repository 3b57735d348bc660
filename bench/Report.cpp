/*
 * Turns measured figures into a text table and a JSON file. printTable writes a line per figure,
 * with cells filling the fixed-width columns and goalText and shortBy the goal, then a line for
 * the baseline, if there is one, and the notes. writeJson puts the unformatted numbers of the same
 * figures into one object, with statistics serving figure and baseline alike. Both take the
 * median, minimum and maximum from Samples and judge a goal by the medians.
 */
#include "Report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>

namespace Report {

namespace {

// One statistic takes 11 + 9 = 20 characters, value then ratio, and the header pads its words to
// the same sum. The widths are minimums: a longer text is not cut but pushes the rest of its line
// to the right.
constexpr int kValueWidth = 11;
constexpr int kRatioWidth = 9;

QString unitName(Unit unit)
{
    return unit == Unit::Seconds ? QStringLiteral("s") : QStringLiteral("MB");
}

// Sizes arrive in megabytes already. Times arrive in seconds and read as milliseconds below 10:
// 0.0123 gives "12.3 ms", 12.5 gives "12.50 s".
QString formatValue(double value, Unit unit)
{
    if (unit == Unit::Megabytes)
        return QString::number(value, 'f', 1) + QStringLiteral(" MB");
    if (value < 10)
        return QString::number(value * 1000, 'f', 1) + QStringLiteral(" ms");
    return QString::number(value, 'f', 2) + QStringLiteral(" s");
}

QString formatRatio(double value, double baseline)
{
    // Written as a negation so that a NaN baseline also ends in "-", as zero does, instead of a
    // division.
    if (!(baseline > 0))
        return QStringLiteral("-");
    return QString::number(value / baseline, 'f', 2) + QLatin1Char('x');
}

QString goalText(const Goal& goal, Unit unit)
{
    QStringList parts;
    if (goal.ratio)
        parts << QStringLiteral("<= ") + QString::number(*goal.ratio) + QLatin1Char('x');
    if (goal.limit)
        parts << QStringLiteral("<= ") + formatValue(*goal.limit, unit);
    return parts.join(QStringLiteral(", "));
}

// "short by" what the median misses its goal by: the time or size over the limit, or the
// ratio over the goal's ratio.
QString shortBy(const Goal& goal, const Figure& f)
{
    QStringList by;
    const double value = f.value.median();
    const double baseline = f.baseline.median();
    // Medians of 0.5 and 0.2 with a goal ratio of 2 give 2.5 - 2, so "0.50x". A baseline of zero
    // adds no part, which can leave the bare "short" below.
    if (goal.ratio && baseline > 0 && value / baseline > *goal.ratio)
        by << QString::number(value / baseline - *goal.ratio, 'f', 2) + QLatin1Char('x');
    if (goal.limit && value > *goal.limit)
        by << formatValue(value - *goal.limit, f.unit);
    return by.isEmpty() ? QStringLiteral("short") : QStringLiteral("short by ") + by.join(QStringLiteral(", "));
}

QString cells(const Samples& value, const Samples* baseline, Unit unit)
{
    // Like is divided by like, minimum by minimum and maximum by maximum, so the ratio beside the
    // minimum need not be the smallest of the three. Without a baseline the ratio is nine blanks,
    // which keeps the columns in place.
    const double v[] = {value.median(), value.minimum(), value.maximum()};
    double b[] = {0, 0, 0};
    if (baseline)
        b[0] = baseline->median(), b[1] = baseline->minimum(), b[2] = baseline->maximum();
    QString line;
    for (int i = 0; i < 3; ++i)
        line += QStringLiteral("%1%2")
                    .arg(formatValue(v[i], unit), kValueWidth)
                    .arg(baseline ? formatRatio(v[i], b[i]) : QString(), kRatioWidth);
    return line;
}

QJsonObject statistics(const Samples& samples)
{
    QJsonArray all;
    for (double v : samples.values())
        all.append(v);
    return {{QStringLiteral("samples"), all},
            {QStringLiteral("median"), samples.median()},
            {QStringLiteral("min"), samples.minimum()},
            {QStringLiteral("max"), samples.maximum()}};
}

} // namespace

void printTable(QTextStream& out, const RunInfo& info, const QList<Figure>& figures)
{
    // The titles' column is as wide as the longest title and a space.
    int titleWidth = 34;
    // The 3 is the baseline line's indent of two plus the space: a baseline title of 40 characters
    // makes the column 43 wide.
    for (const Figure& f : figures)
        titleWidth = std::max({titleWidth, int(f.title.size()) + 1, int(f.baselineTitle.size()) + 3});
    const QLocale english(QLocale::English);
    out << "Merrowin benchmark on " << info.diaryDescription << ", a file of " << english.toString(info.diaryBytes)
        << " bytes; " << info.runs << (info.runs == 1 ? " timed run" : " timed runs") << " of each figure\n\n";
    out << QStringLiteral("%1%2%3%4  %5\n")
               .arg(QString(), titleWidth)
               .arg(QStringLiteral("median"), kValueWidth + kRatioWidth)
               .arg(QStringLiteral("minimum"), kValueWidth + kRatioWidth)
               .arg(QStringLiteral("maximum"), kValueWidth + kRatioWidth)
               .arg(QStringLiteral("goal"));
    for (const Figure& f : figures) {
        // A figure with a goal of its own alone (such as a time limit) has no baseline line.
        const bool hasBaseline = !f.baselineTitle.isEmpty();
        QString line = QStringLiteral("%1").arg(f.title, -titleWidth) +
                       cells(f.value, hasBaseline ? &f.baseline : nullptr, f.unit);
        if (f.goal) {
            const bool met = f.goal->metBy(f.value.median(), f.baseline.median());
            line += QStringLiteral("  %1 (%2)")
                        .arg(goalText(*f.goal, f.unit), met ? QStringLiteral("met") : shortBy(*f.goal, f));
        }
        out << line << '\n';
        if (hasBaseline) {
            line = QStringLiteral("  %1").arg(f.baselineTitle, -(titleWidth - 2)) + cells(f.baseline, nullptr, f.unit);
            // The empty ratio cell after the maximum would leave blanks at the line's end.
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out << line << '\n';
        }
        for (const QString& note : f.notes)
            out << "  (" << note << ")\n";
    }
    out.flush();
}

bool writeJson(const QString& path, const RunInfo& info, const QList<Figure>& figures, QString* error)
{
    QJsonObject all;
    for (const Figure& f : figures) {
        QJsonObject figure = statistics(f.value);
        figure.insert(QStringLiteral("title"), f.title);
        figure.insert(QStringLiteral("unit"), unitName(f.unit));
        if (!f.baselineTitle.isEmpty()) {
            QJsonObject baseline = statistics(f.baseline);
            baseline.insert(QStringLiteral("title"), f.baselineTitle);
            figure.insert(QStringLiteral("baseline"), baseline);
        }
        // A positive minimum means the median and maximum are positive too, so one test covers the
        // three divisions.
        if (f.baseline.minimum() > 0)
            figure.insert(QStringLiteral("ratio"),
                          QJsonObject{{QStringLiteral("median"), f.value.median() / f.baseline.median()},
                                      {QStringLiteral("min"), f.value.minimum() / f.baseline.minimum()},
                                      {QStringLiteral("max"), f.value.maximum() / f.baseline.maximum()}});
        if (f.goal) {
            QJsonObject goal;
            if (f.goal->ratio)
                goal.insert(QStringLiteral("ratio"), *f.goal->ratio);
            if (f.goal->limit)
                goal.insert(QStringLiteral("limit"), *f.goal->limit);
            goal.insert(QStringLiteral("met"), f.goal->metBy(f.value.median(), f.baseline.median()));
            figure.insert(QStringLiteral("goal"), goal);
        }
        if (!f.notes.isEmpty())
            figure.insert(QStringLiteral("notes"), QJsonArray::fromStringList(f.notes));
        // A second figure with the same key would replace the first.
        all.insert(f.key, figure);
    }
    QJsonObject diary = info.diary;
    diary.insert(QStringLiteral("bytes"), info.diaryBytes);
    const QJsonObject root{
        {QStringLiteral("diary"), diary}, {QStringLiteral("runs"), info.runs}, {QStringLiteral("figures"), all}};

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves an earlier file at this path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace Report
