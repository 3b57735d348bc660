// The charts PDF of the diary's last year, with its progress sheet, against cp + sync of the
// file it wrote.
#include "FigureTools.h"

#include "app/App.h"
#include "charts/PrintPdfShared.h"
#include "database/GlobalFunctionsDB.h"
#include "platform/Date.h"
#include "support/KestrinShared.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace Figures {

using namespace FigureTools;

Figure ChartsPdf(const BenchContext& context)
{
    const QString file = QDir(context.workspace.scratch()).filePath(QStringLiteral("MerrowinCharts.pdf"));
    const QString plainCopy = QDir(context.workspace.scratch()).filePath(QStringLiteral("MerrowinCharts.plain-copy"));
    // The year up to the diary's last recorded day.
    const QStringList last =
        GlobalFunctions::GetSqlToValues(QStringLiteral("select max(DatMerrowin) as LastDay from Merdate"),
                                        QStringLiteral("LastDay"));
    Date end;
    if (last.isEmpty() || !KestrinShared::ParseDateExt(last.first(), end, QStringLiteral("-")))
        throw BenchFailure(QStringLiteral("The diary holds no recorded day for the charts PDF."));
    Date start = end;
    start.setDay(start.Day() - 364);

    const auto previousOpen = App::OpenUrl;
    App::OpenUrl = [](const QUrl&) { return true; };
    auto write = [&] {
        QFile::remove(file);
        const double seconds =
            secondsOf([&] { PrintPdfShared::ExportFlashChartsWithProgress(nullptr, end, file, start); });
        if (!QFileInfo(file).isFile())
            throw BenchFailure(QStringLiteral("The charts PDF was not written."));
        return seconds;
    };
    auto copyAndSync = [&] { return copyThenSync(context, file, plainCopy); };

    write();
    copyAndSync();
    Figure figure{QStringLiteral("charts_pdf_year"),
                  QStringLiteral("a year's charts PDF"),
                  Unit::Seconds,
                  {},
                  QStringLiteral("cp + sync of the written PDF"),
                  {},
                  Goal{std::nullopt, 1.0}};
    for (int i = 0; i < context.runs; ++i) {
        figure.value.add(write());
        figure.baseline.add(copyAndSync());
    }
    QFile::remove(plainCopy);
    App::OpenUrl = previousOpen;
    return figure;
}

} // namespace Figures
