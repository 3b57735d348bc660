#include "ChartsFixture.h"
#include "PdfTools.h"

#include "charts/ChartsDocument.h"
#include "charts/PrintPdfShared.h"
#include "app/App.h"

#include <QDir>

namespace {

class ChartsDocumentTest : public ChartsTest
{
protected:
    void SetUp() override
    {
        ChartsTest::SetUp();
        openUrl = App::OpenUrl;
        App::OpenUrl = [this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        };
    }
    void TearDown() override
    {
        App::OpenUrl = openUrl;
        ChartsTest::TearDown();
    }

    // `count` recorded days from 2021-03-01 on, every `step` days, with values that change by day.
    void recordedDays(int count, int step = 1)
    {
        beginBatch();
        define(1, QStringLiteral("Walk"), 0);
        define(2, QStringLiteral("Long Walk"), 0);
        define(3, QStringLiteral("Stress <work> and a caption long enough to wrap"), 1);
        define(4, QStringLiteral("Low \"mood\""), 2);
        Date d(2021, 3, 1);
        for (int i = 0; i < count; ++i) {
            const QString sql = d.SQLDate();
            day(sql, i % 11, (i + 3) % 11, (i + 5) % 11, (i % 13), (i * 7) % 80, i % 3 == 0 ? 1 : 2,
                i % 4 == 0 ? QStringLiteral("note") : QString());
            if (i % 2 == 0)
                item(sql, 1, 0);
            if (i % 3 == 0)
                item(sql, 2, i % 10);
            if (i % 5 == 0)
                item(sql, 3, 0);
            item(sql, 4, 7);
            d.setDay(d.Day() + step);
        }
        endBatch();
    }

    std::function<bool(const QUrl&)> openUrl;
    QStringList opened;
};

TEST_F(ChartsDocumentTest, Explore)
{
    recordedDays(25);
    const QString file = QStringLiteral("/tmp/chartsdoc-explore.pdf");
    PrintPdfShared::ExportFlashChartsToPDF(Date(2021, 4, 30), file, Date(2021, 3, 1), nullptr);
    for (const auto& s : dialogs.shown)
        qDebug() << s.kind << s.message;
    qDebug() << PdfTools::info(file);
    qDebug() << PdfTools::outline(file);
}

} // namespace
