/*
 * Lets a QPrinter be drawn on in points, turns its page layout into a line of text and back, and
 * runs the page setup and print dialogs. Each page change first asks whether the program is
 * ending; if so the job is cancelled and an exception leaves the drawing code. The writer and
 * reader of the text must agree on keys and units. Both dialogs share one template, which takes
 * either a plain yes or no or a map of choices.
 */
#include "platform/Printing.h"

#include "platform/Dialogs.h"
#include "platform/SysLog.h"
#include "platform/UnattendedEnd.h"

#include <QFile>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrlQuery>

namespace {

QSizeF pointSize(const QPrinter& printer)
{
    return printer.pageLayout().paintRect(QPageLayout::Point).size();
}

} // namespace

// The size is cut to whole points: a printable width of 559.3 becomes 559. It is asked for in
// points, so the resolution set afterwards does not change it.
PrinterGraphics::PrinterGraphics(QPrinter& printer)
    : PainterGraphics(&printer, int(pointSize(printer).width()), int(pointSize(printer).height())), m_printer(printer)
{
    // At 72 dots an inch one device unit is one point. QPrinter takes a resolution only before
    // painting begins, so this must stay ahead of the first drawing call.
    m_printer.setResolution(72);
    onNextPage = [this] {
        GiveUpAtTheEnd();
        // QPrinter::newPage() fails while nothing is painting on the printer, so painter() is
        // called ahead of it.
        painter();
        m_printer.newPage();
    };
}

PrinterGraphics::~PrinterGraphics() = default;

void PrinterGraphics::EndJob()
{
    end();
}

void PrinterGraphics::GiveUpAtTheEnd()
{
    // The drawing of a long print runs on until its last page: the end's mark, which the signal's
    // handler sets, is asked between pages.
    if (!UnattendedEnd::asked())
        return;
    SysLog::write(SysLog::LevelNotice, QStringLiteral("*** Merrowin: the print was given up as the program ends ***"));
    // A printer system that cannot cancel the job prints the pages drawn so far; a print to a file
    // leaves no file that only looks whole.
    if (!m_printer.abort()) {
        const QString file = m_printer.outputFileName();
        // Ending the painter is what finishes the file, so the removal has to come after it.
        end();
        if (!file.isEmpty())
            QFile::remove(file);
    }
    end();
    throw PrintGivenUp();
}

namespace Printing {

// printer=<name>&size=<page size id>&w=&h=&orientation=<0|1>&l=&t=&r=&b= (sizes and margins in points)
QString PageSetupString(const QPrinter& printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    const QMarginsF m = layout.margins(QPageLayout::Point);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("printer"), printer.printerName());
    // The enum's number. The reader uses w and h as the page size only when this is the custom
    // one.
    q.addQueryItem(QStringLiteral("size"), QString::number(int(layout.pageSize().id())));
    q.addQueryItem(QStringLiteral("w"), QString::number(size.width()));
    q.addQueryItem(QStringLiteral("h"), QString::number(size.height()));
    q.addQueryItem(QStringLiteral("orientation"), QString::number(int(layout.orientation())));
    q.addQueryItem(QStringLiteral("l"), QString::number(m.left()));
    q.addQueryItem(QStringLiteral("t"), QString::number(m.top()));
    q.addQueryItem(QStringLiteral("r"), QString::number(m.right()));
    q.addQueryItem(QStringLiteral("b"), QString::number(m.bottom()));
    return q.toString(QUrl::FullyEncoded);
}

bool ApplyPageSetupString(QPrinter& printer, const QString& text)
{
    const QUrlQuery q(text);
    bool ok[7] = {};
    const int sizeId = q.queryItemValue(QStringLiteral("size")).toInt(&ok[0]);
    const double w = q.queryItemValue(QStringLiteral("w")).toDouble(&ok[1]);
    const double h = q.queryItemValue(QStringLiteral("h")).toDouble(&ok[2]);
    const int orientation = q.queryItemValue(QStringLiteral("orientation")).toInt(&ok[3]);
    const double l = q.queryItemValue(QStringLiteral("l")).toDouble(&ok[4]);
    const double t = q.queryItemValue(QStringLiteral("t")).toDouble(&ok[5]);
    const double r = q.queryItemValue(QStringLiteral("r")).toDouble(&ok[6]);
    bool okB = false;
    const double b = q.queryItemValue(QStringLiteral("b")).toDouble(&okB);
    for (bool o : ok)
        if (!o)
            return false;
    // A missing key reads as an empty text, which does not convert, so all eight numbers must be
    // present. w and h must be positive even for a standard size, which then ignores them.
    if (!okB || w <= 0 || h <= 0 || sizeId < 0 || sizeId > int(QPageSize::LastPageSize) ||
        (orientation != 0 && orientation != 1))
        return false;
    const QString name = q.queryItemValue(QStringLiteral("printer"), QUrl::FullyDecoded);
    // Choosing a printer can change its page layout, so this comes before the layout is set. A
    // printer set to write PDF is passed over, because a valid printer name would switch it to
    // native output.
    if (!name.isEmpty() && printer.outputFormat() == QPrinter::NativeFormat)
        printer.setPrinterName(name);
    const QPageSize pageSize = sizeId == int(QPageSize::Custom) ? QPageSize(QSizeF(w, h), QPageSize::Point)
                                                                : QPageSize(QPageSize::PageSizeId(sizeId));
    const QPageLayout layout(pageSize, QPageLayout::Orientation(orientation), QMarginsF(l, t, r, b),
                             QPageLayout::Point);
    return printer.setPageLayout(layout);
}

namespace {

template <typename Dialog>
bool showPrinterDialog(QPrinter& printer, QWidget* parent, const QString& kind, const QString& title)
{
    Dialogs::Shown record;
    record.kind = kind;
    record.title = title;
    record.sheet = parent != nullptr;
    const QVariant answer = Dialogs::custom(record, [&printer, parent] {
        // Built inside the callback, so the real dialog exists only when the callback is run.
        Dialog dialog(&printer, parent);
        return QVariant(dialog.exec() == QDialog::Accepted);
    });
    // An answer of choices stands for what the user set in the dialog: printing to a PDF file
    // and the number of copies.
    if (answer.typeId() == QMetaType::QVariantMap) {
        const QVariantMap choices = answer.toMap();
        if (choices.contains(QStringLiteral("file"))) {
            // Set explicitly, so that a file name without a .pdf ending gives a PDF too.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(choices.value(QStringLiteral("file")).toString());
        }
        if (choices.contains(QStringLiteral("copies")))
            printer.setCopyCount(choices.value(QStringLiteral("copies")).toInt());
        return true;
    }
    return answer.toBool();
}

} // namespace

bool ShowPageSetup(QPrinter& printer, QWidget* parent)
{
    return showPrinterDialog<QPageSetupDialog>(printer, parent, QStringLiteral("page-setup"),
                                               QStringLiteral("Page Setup"));
}

bool ShowPrintDialog(QPrinter& printer, QWidget* parent)
{
    return showPrinterDialog<QPrintDialog>(printer, parent, QStringLiteral("print"), QStringLiteral("Print"));
}

} // namespace Printing
