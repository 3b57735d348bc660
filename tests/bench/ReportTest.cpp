/*
 * Builds two figures, one with a baseline and one without, and passes them through both report
 * outputs, the text table and the JSON file. A missing baseline has to show as an absence in both:
 * no ratio or baseline line in the table, no "baseline" key in the JSON.
 */
#include "Report.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

Figure figure(const QString& key, const QString& baselineTitle, std::optional<Goal> goal)
{
    // Samples are in seconds: 0.010 against a baseline of 0.020 gives the ratio 0.50x, and the
    // limit 0.015 is printed as 15.0 ms.
    Figure f{key, key + QStringLiteral(" title"), Unit::Seconds, {}, baselineTitle, {}, goal};
    f.value.add(0.010);
    if (!baselineTitle.isEmpty())
        f.baseline.add(0.020);
    return f;
}

} // namespace

TEST(ReportTest, AFigureWithoutBaselineHasNoBaselineLineOrRatio)
{
    const QList<Figure> figures = {figure("with", "the baseline", Goal{1.3, std::nullopt}),
                                   figure("alone", QString(), Goal{std::nullopt, 0.015})};
    RunInfo info;
    info.runs = 1;
    QString table;
    QTextStream out(&table);
    Report::printTable(out, info, figures);
    const QStringList lines = table.split('\n');
    // An empty string stands for "no such line", so a negative check on its result also passes
    // when the line is missing; the positive check on the same line rules that out.
    const auto at = [&lines](const QString& start) {
        for (const QString& line : lines)
            if (line.startsWith(start))
                return line;
        return QString();
    };
    EXPECT_TRUE(at("with title").contains("0.50x"));
    EXPECT_TRUE(at("with title").contains("(met)"));
    EXPECT_FALSE(at("  the baseline").isEmpty());
    EXPECT_FALSE(at("alone title").contains('x'));
    EXPECT_TRUE(at("alone title").contains("<= 15.0 ms (met)"));
    EXPECT_EQ(lines.indexOf(at("alone title")), lines.size() - 2); // the last line, then the final line end

    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(Report::writeJson(dir.filePath("f.json"), info, figures, &error)) << error.toStdString();
    QFile file(dir.filePath("f.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object()["figures"].toObject();
    EXPECT_TRUE(all["with"].toObject().contains("baseline"));
    EXPECT_FALSE(all["alone"].toObject().contains("baseline"));
    EXPECT_TRUE(all["alone"].toObject()["goal"].toObject()["met"].toBool());
}
