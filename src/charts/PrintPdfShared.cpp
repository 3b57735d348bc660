/*
 * Draws the charts document on a print surface or streams it to a PDF file, and supplies the page
 * heads and ends, icons, smoothed lines, text widths and missing-days note that go with it. For
 * printing, ReadCharts fills a ChartsContent and PrintFlashCharts draws it; the export reads its
 * own content through the same readChartsContent and then draws and writes in one go. The reading
 * step shows no box itself: it leaves the cause in a ChartsUnread, which the caller tells once the
 * busy work is over.
 */
#include "charts/PrintPdfShared.h"

#include "app/App.h"
#include "charts/ChartsDocument.h"
#include "charts/ChartsShared.h"
#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/PDFDocumentWriter.h"
#include "platform/PDFGraphics.h"
#include "platform/PainterGraphics.h"
#include "platform/Shapes.h"
#include "report/KestrinGraphics.h"
#include "report/PDFGraphicsWrapper.h"
#include "report/PDFListener.h"
#include "report/ProductTexts.h"
#include "report/Window_progress.h"
#include "support/KestrinAssert.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include <utility>

namespace PrintPdfShared {

namespace {

// The unit in which GetDateLost compares neighbouring dates, as Date counts in seconds.
constexpr double kSecondsPerDay = 86400;

const QString kChartsWithoutDay = QStringLiteral("There is no data stored in the date range that you set.");

// Why the content of a charts document could not be read, and where.
struct ChartsUnread
{
    SqlHelpers::Failure failure;
    // The name of the read that failed, set together with the failure so that the message can say
    // where it happened.
    QString place;

    // Told once, `notDone` (such as "The charts were not printed") with the cause.
    void tell(const QString& notDone) const
    {
        if (failure.message.isEmpty())
            SqlHelpers::ShowUnread(failure, place, notDone);
        else
            SqlHelpers::ShowConnectFailure(failure, place, notDone);
    }
};

// The days of the range and the items' captions, all read or false with why not; on any thread.
bool readChartsContent(const Date& rangeEnd, const Date& rangeStart, ChartsContent& content, ChartsUnread& unread)
{
    // Starts as false, so a read that never reports a connection counts as failed and is not
    // mistaken for a range without days.
    bool connected = false;
    // GetDataForCharts takes the start first, while the functions here take the end first. Both
    // are Date, so the compiler would not notice a swap.
    content.days = ChartsShared::GetDataForCharts(rangeStart, rangeEnd,
                                                  {.connected = &connected, .quiet = true, .failure = &unread.failure});
    if (!connected) {
        unread.place = QStringLiteral("ChartsShared.GetDataForCharts");
        return false;
    }
    const SqlHelpers::ReadAnswer<ChartsShared::ItemCaptions> captions = ChartsShared::ReadItemCaptions();
    if (captions.failed()) {
        // Replaces cause and place together; the days already read stay in content, so a caller
        // must not use content after false.
        unread = {captions.failure(), QStringLiteral("ChartsShared.ReadItemCaptions")};
        return false;
    }
    content.captions = captions.value();
    return true;
}

// The message of any failure, as the user reads it.
QString messageOf(const std::exception& e)
{
    // A RuntimeException carries its text as a QString, which is taken as it is. For another
    // exception the cast gives null and the bytes of what() are read in the local 8-bit encoding.
    if (const auto* runtime = dynamic_cast<const RuntimeException*>(&e))
        return runtime->message();
    return QString::fromLocal8Bit(e.what());
}

// The window of the listener's progress bar or status text.
QWidget* progressWindow(PDFListener* listener)
{
    // A null result stands for no listener, or a listener with neither bar nor status text;
    // closeProgress and repaintProgress then do nothing.
    if (!listener)
        return nullptr;
    if (listener->Prog)
        return listener->Prog->window();
    if (listener->SttStatus)
        return listener->SttStatus->window();
    return nullptr;
}

void closeProgress(PDFListener* listener)
{
    if (QWidget* window = progressWindow(listener))
        window->close();
}

// Redraws the progress window at once.
void repaintProgress(PDFListener* listener)
{
    if (QWidget* window = progressWindow(listener))
        window->repaint();
}

} // namespace

void DoEvents()
{
    // Qt keeps the excluded mouse and key events and delivers them at a later turn that accepts
    // input, so a click made during the export is delayed, not lost.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void RefreshProgress(PDFListener* listener)
{
    if (!listener || !listener->Prog)
        return;
    QProgressBar* bar = listener->Prog;
    // A bar at 99 goes to 100 and then stays there, however many steps follow; the event loop
    // still gets its turn below.
    if (bar->value() != 100)
        bar->setValue(bar->value() + 1);
    DoEvents();
}

bool ReadCharts(const Date& rangeEnd, const Date& rangeStart, ChartsContent& content, const QString& notDone,
                QWidget* window)
{
    // Years of days take a moment to read, and another program may hold the diary: they are read
    // behind the busy window, so that the windows go on drawing meanwhile. A diary that could not
    // be read is no range without data.
    ChartsUnread unread;
    // The read goes into a local first. The caller's content is replaced only after full success,
    // so after false it is what it was before.
    ChartsContent read;
    bool readWhole = false;
    // The work captures these locals by reference, and readWhole is tested right after, so run()
    // must not return before the work has ended.
    BusyWork::run(
        QStringLiteral("Merrowin is preparing the charts."),
        [&] { readWhole = readChartsContent(rangeEnd, rangeStart, read, unread); }, window);
    // The failure must be tested before the empty list: a failed read may also leave no days, and
    // would otherwise be told as a range without data.
    if (!readWhole) {
        unread.tell(notDone);
        return false;
    }
    if (read.days.isEmpty()) {
        Dialogs::message(kChartsWithoutDay);
        return false;
    }
    content = std::move(read);
    return true;
}

bool PrintFlashCharts(KestrinGraphics& g, const ChartsContent& content)
{
    try {
        // The paper layout is drawn without a PDF or listener, so printing moves no progress bar.
        ChartsDocument document(g, ChartsLayout::Paper());
        document.Draw(content.days, content.captions);
        return true;
    } catch (const std::exception& e) {
        Dialogs::message(messageOf(e));
        return false;
    }
}

void ExportFlashChartsToPDF(const Date& rangeEnd, const QString& file, const Date& rangeStart, PDFListener* listener)
{
    try {
        // The wrapper owns the PDFGraphics, and pdf is a plain reference into it. The stream and
        // the document are declared later and so are destroyed earlier, while the graphics still
        // exist.
        PDFGraphicsWrapper surface;
        surface.g = std::make_unique<PDFGraphics>(792, 612);
        PDFGraphics& pdf = *surface.g;
        pdf.MarginBottom = 25;
        pdf.MarginLeft = 25;
        pdf.MarginRight = 25;
        pdf.MarginTop = 25;
        pdf.Author = ProductTexts::CompanyLine();
        pdf.Title = QStringLiteral("Merrowin Charts");
        pdf.CreatorApp = QStringLiteral("Merrowin Software");
        pdf.ProducerApp = ProductTexts::ProducerText();
        // Years of days take a moment to read: the windows go on painting meanwhile. A diary that
        // could not be read makes no file.
        ChartsContent content;
        ChartsUnread unread;
        bool read = false;
        BusyWork::runTicking([&] { read = readChartsContent(rangeEnd, rangeStart, content, unread); }, {});
        if (!read) {
            // The progress window closes before the box opens, here and on the other failing
            // paths, so that it does not stay up behind the message.
            closeProgress(listener);
            unread.tell(QStringLiteral("The charts were not exported"));
            return;
        }
        // One step for the finished read, before the drawing starts.
        RefreshProgress(listener);
        // The pages go to the file while the next are drawn: however many days, only a few pages
        // are held at a time.
        PDFPageStream stream(pdf, file, [] { DoEvents(); });
        // The stream is made before the document, so it is in place when Draw() produces the first
        // page.
        ChartsDocument document(surface, ChartsLayout::Pdf(), &pdf, listener);
        document.Draw(content.days, content.captions);

        // Drawn: the bar full, then the writing of what is left from 0.
        if (listener && listener->Prog) {
            // The steps taken while drawing need not add up to 100, so the bar is filled here. It
            // is repainted at once, because the next lines set it back to 0 for the writing.
            listener->Prog->setValue(100);
            repaintProgress(listener);
            DoEvents();
        }
        if (listener && listener->SttStatus) {
            listener->SttStatus->setText(QStringLiteral("Preparing for generating the PDF file, please wait..."));
            if (listener->Prog)
                listener->Prog->setValue(0);
            repaintProgress(listener);
        }
        DoEvents();

        // The file is opened only after Finish reports success; until then part of the document
        // may still be waiting to be written.
        if (stream.Finish(listener)) {
            closeProgress(listener);
            App::OpenPdf(file);
        } else {
            closeProgress(listener);
            Dialogs::message(QStringLiteral(
                "Failed to write file out. If the file selected is still opening, please close it first."));
        }
    } catch (const PDFDocumentGivenUp&) {
        // The program ends with nobody there: nothing is written, opened or told.
        closeProgress(listener);
    } catch (const std::exception& e) {
        // Reached from reading, drawing and writing alike. Nothing derived from std::exception
        // leaves this function, so its caller needs no handler for those.
        closeProgress(listener);
        Dialogs::message(messageOf(e));
    }
}

void ExportFlashChartsWithProgress(QWidget* window, const Date& rangeEnd, const QString& file, const Date& rangeStart)
{
    Window_progress* progress = Window_progress::Instance();
    progress->SttStatus->setText(QStringLiteral("Gathering information..."));
    progress->ProgBar->setValue(0);
    progress->ShowWithin(window);
    // The listener lives on this stack frame and is passed by address, which works because the
    // export has ended when the call below returns.
    PDFListener listener;
    listener.Prog = progress->ProgBar;
    listener.SttStatus = progress->SttStatus;
    // Lets the sheet paint its first text before the export takes over the thread.
    DoEvents();
    ExportFlashChartsToPDF(rangeEnd, file, rangeStart, &listener);
    if (progress->isVisible())
        progress->close();
}

void PrintDrawPageHead(KestrinGraphics& g, qint32 left, qint32 top, qint32 right, const Date& first, const Date& last)
{
    // Paper() here and Pdf() in DrawPDFPageHead are the whole difference between the two, so a
    // change to the head itself belongs in ChartsDocument::DrawPageHead and reaches both.
    const ChartsLayout& layout = ChartsLayout::Paper();
    ChartsDocument::DrawPageHead(g, layout, layout.chooseFont(), left, top, right, first, last);
}

void DrawPDFPageHead(KestrinGraphics& g, qint32 left, qint32 top, qint32 right, const Date& first, const Date& last)
{
    const ChartsLayout& layout = ChartsLayout::Pdf();
    ChartsDocument::DrawPageHead(g, layout, layout.chooseFont(), left, top, right, first, last);
}

void PrintDrawPageEnd(KestrinGraphics& g, qint32 left, qint32 width, qint32 pageNumber, qint32 band)
{
    ChartsDocument::DrawPageEnd(g, ChartsLayout::Paper(), left, width, pageNumber, band);
}

void DrawPDFPageEnd(KestrinGraphics& g, qint32 left, qint32 width, qint32 pageNumber, qint32 band)
{
    ChartsDocument::DrawPageEnd(g, ChartsLayout::Pdf(), left, width, pageNumber, band);
}

void DrawBezierLine(KestrinGraphics& g, const QList<qint32>& xs, const QList<qint32>& ys, qint32 n, const QColor& c)
{
    // Lists of different lengths would read past the end of the shorter one. A single point passes
    // this test but gives no segment, as the loop starts at the second point.
    if (xs.size() != ys.size() || xs.isEmpty())
        return;
    CurveShape segment;
    // Goes with the two control points that the loop fills for each segment.
    segment.Order = 2;
    segment.BorderWidth = n;
    segment.BorderColor = c;
    segment.Border = 100;
    segment.Fill = 0;
    qint32 px = xs.first();
    qint32 py = ys.first();
    for (qsizetype i = 1; i < xs.size(); ++i) {
        const qint32 qx = xs.at(i);
        const qint32 qy = ys.at(i);
        // Held as double so that the eighths below keep their fraction; integer division would
        // drop it.
        const double dx = qx - px;
        const double dy = qy - py;
        // The control points lean towards each other along x and away from each other along y.
        segment.X = px;
        segment.Y = py;
        segment.X2 = qx;
        segment.Y2 = qy;
        // From (0, 0) to (80, 40) the control points are (10, -5) and (70, 45). Where both ends
        // have the same y the controls lie on that y too, and the segment is straight.
        segment.ControlX[0] = px + dx / 8;
        segment.ControlY[0] = py - dy / 8;
        segment.ControlX[1] = qx - dx / 8;
        segment.ControlY[1] = qy + dy / 8;
        g.DrawObject(segment, 0, 0);
        // The end of this segment starts the next one, so the line passes through the given points
        // without a gap.
        px = qx;
        py = qy;
    }
}

std::shared_ptr<Group2D> DrawCapsuleIcon()
{
    // The layout's icon pointer is followed without a test, here and in the three functions below,
    // so both layouts must have their capsule and pen set.
    return BuildIcon(*ChartsLayout::Pdf().capsule);
}

std::shared_ptr<Group2D> DrawPenIcon()
{
    return BuildIcon(*ChartsLayout::Pdf().pen);
}

std::shared_ptr<Group2D> PrintDrawCapsuleIcon()
{
    return BuildIcon(*ChartsLayout::Paper().capsule);
}

std::shared_ptr<Group2D> PrintDrawPenIcon()
{
    return BuildIcon(*ChartsLayout::Paper().pen);
}

qint32 getStringWidthForPDF(KestrinGraphics& g, const QString& text)
{
    // The picture's size does not change a measure; a small one is quick to make.
    Picture picture(1, 1, 32);
    Graphics& p = picture.graphics();
    // The surface's font settings are copied before measuring, since the new picture starts with
    // its own.
    p.Bold = g.Bold();
    p.TextSize = g.TextSize();
    p.TextFont = g.TextFont();
    p.PenWidth = 1;
    // The fraction is cut off, not rounded: a width of 41.9 gives 41.
    return qint32(p.StringWidth(text));
}

qint32 getStringWidthForPrint(KestrinGraphics& g, const QString& text)
{
    // Print and PDF share one measure, so a change to the rounding or the font settings above
    // affects both.
    return getStringWidthForPDF(g, text);
}

QString GetDateLost(const QList<Date>& dates)
{
    // The block is checked before the first access; a single date passes, has no neighbour to
    // compare and gives the empty text.
    if (dates.isEmpty() || dates.size() > 10) {
        KestrinAssert::LogAndAssert(false, QStringLiteral("PrintPdfShared.GetDateLost"), QString(),
                                    QStringLiteral("Data passed are incorrect."), false);
        return QString();
    }
    QStringList singleDays;
    QStringList stretches;
    for (qsizetype i = 1; i < dates.size(); ++i) {
        const double earlier = dates.at(i - 1).TotalSeconds();
        const double later = dates.at(i).TotalSeconds();
        // The differences are compared exactly, so the dates must be ascending, distinct and at
        // the same time of day.
        if (earlier == later - kSecondsPerDay)
            continue;
        // Two days apart means one missing day between: after 2 March comes 4 March, and 3 March
        // is noted.
        if (earlier == later - 2 * kSecondsPerDay) {
            Date missing = dates.at(i);
            missing.setTotalSeconds(later - kSecondsPerDay);
            singleDays.append(ChartsShared::ShortDate(missing));
        } else {
            // A longer gap is named by its first and last missing day: between 4 and 8 March that
            // is from 5 to 7 March.
            Date first = dates.at(i - 1);
            first.setTotalSeconds(earlier + kSecondsPerDay);
            Date last = dates.at(i);
            last.setTotalSeconds(later - kSecondsPerDay);
            stretches.append(QStringLiteral("from ") + ChartsShared::ShortDate(first) + QStringLiteral(" to ") +
                             ChartsShared::ShortDate(last));
        }
    }
    if (singleDays.isEmpty() && stretches.isEmpty())
        return QString();
    // With 2, 4 and 8 March recorded the note reads "on" 3 March "or from" 5 March "to" 7 March.
    // Single days come before stretches, even if a stretch is earlier.
    QString note = QStringLiteral("N.B. Data was not recorded");
    if (!singleDays.isEmpty())
        note += QStringLiteral(" on ") + singleDays.join(QStringLiteral(" or "));
    // Without single days a plain space joins the first stretch to the sentence, as each stretch
    // brings its own "from".
    if (!stretches.isEmpty())
        note += (singleDays.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" or ")) +
                stretches.join(QStringLiteral(" or "));
    note += QStringLiteral(".");
    return QStringLiteral("(") + note + QStringLiteral(")");
}

} // namespace PrintPdfShared
