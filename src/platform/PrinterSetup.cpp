#include "platform/PrinterSetup.h"

#include "platform/Dialogs.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrlQuery>

namespace {

const QString kFormat = QStringLiteral("MerrowinPageSetup1");

QString number(double value)
{
    return QString::number(value, 'g', 10);
}

} // namespace

PrinterSetup::PrinterSetup() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

PrinterSetup::~PrinterSetup() = default;

QString PrinterSetup::SetupString() const
{
    const QPageLayout layout = m_printer->pageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("format"), kFormat);
    q.addQueryItem(QStringLiteral("printer"), QString::fromUtf8(QUrl::toPercentEncoding(m_printer->printerName())));
    q.addQueryItem(QStringLiteral("paper"), QString::number(int(layout.pageSize().id())));
    q.addQueryItem(QStringLiteral("width"), number(size.width()));
    q.addQueryItem(QStringLiteral("height"), number(size.height()));
    q.addQueryItem(QStringLiteral("landscape"),
                   layout.orientation() == QPageLayout::Landscape ? QStringLiteral("1") : QStringLiteral("0"));
    q.addQueryItem(QStringLiteral("margins"), QStringList{number(margins.left()), number(margins.top()),
                                                          number(margins.right()), number(margins.bottom())}
                                                  .join(QLatin1Char(',')));
    return q.toString(QUrl::FullyEncoded);
}

bool PrinterSetup::setSetupString(const QString& text)
{
    const QUrlQuery q(text);
    if (q.queryItemValue(QStringLiteral("format")) != kFormat)
        return false;
    bool okW = false;
    bool okH = false;
    const double w = q.queryItemValue(QStringLiteral("width")).toDouble(&okW);
    const double h = q.queryItemValue(QStringLiteral("height")).toDouble(&okH);
    const QStringList m = q.queryItemValue(QStringLiteral("margins")).split(QLatin1Char(','));
    if (!okW || !okH || w <= 0 || h <= 0 || m.size() != 4)
        return false;
    const QString printer = QUrl::fromPercentEncoding(q.queryItemValue(QStringLiteral("printer")).toUtf8());
    if (!printer.isEmpty())
        m_printer->setPrinterName(printer);
    bool okPaper = false;
    const int paper = q.queryItemValue(QStringLiteral("paper")).toInt(&okPaper);
    QPageSize size(okPaper && paper >= 0 && paper <= int(QPageSize::LastPageSize) ? QPageSize::PageSizeId(paper)
                                                                                  : QPageSize::Custom);
    if (size.id() == QPageSize::Custom || !size.isValid())
        size = QPageSize(QSizeF(w, h), QPageSize::Point);
    const QMarginsF margins(m.at(0).toDouble(), m.at(1).toDouble(), m.at(2).toDouble(), m.at(3).toDouble());
    const QPageLayout::Orientation orientation = q.queryItemValue(QStringLiteral("landscape")) == QLatin1String("1")
                                                     ? QPageLayout::Landscape
                                                     : QPageLayout::Portrait;
    m_printer->setFullPage(false);
    m_printer->setPageLayout(QPageLayout(size, orientation, margins, QPageLayout::Point, QMarginsF()));
    return true;
}

void PrinterSetup::setLandscape(bool landscape)
{
    m_printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool PrinterSetup::Landscape() const
{
    return m_printer->pageLayout().orientation() == QPageLayout::Landscape;
}

double PrinterSetup::AvailableWidth() const
{
    return m_printer->pageLayout().paintRect(QPageLayout::Point).width();
}

double PrinterSetup::AvailableHeight() const
{
    return m_printer->pageLayout().paintRect(QPageLayout::Point).height();
}

namespace {

Dialogs::Shown dialogRecord(const QString& kind, const QString& title, QWidget* parent)
{
    Dialogs::Shown record;
    record.kind = kind;
    record.title = title;
    record.sheet = parent != nullptr;
    return record;
}

} // namespace

bool PrinterSetup::ShowPageSetupDialog(QWidget* parent)
{
    QPrinter* printer = m_printer.get();
    return Dialogs::custom(dialogRecord(QStringLiteral("page-setup"), QStringLiteral("Page Setup"), parent),
                           [printer, parent] {
                               QPageSetupDialog dialog(printer, parent);
                               return QVariant(dialog.exec() == QDialog::Accepted);
                           })
        .toBool();
}

int PrinterSetup::ShowPrinterDialog(QWidget* parent)
{
    QPrinter* printer = m_printer.get();
    const int copies =
        Dialogs::custom(dialogRecord(QStringLiteral("print"), QStringLiteral("Print"), parent), [printer, parent] {
            QPrintDialog dialog(printer, parent);
            if (dialog.exec() != QDialog::Accepted)
                return QVariant(0);
            return QVariant(printer->copyCount());
        }).toInt();
    return std::max(0, copies);
}
