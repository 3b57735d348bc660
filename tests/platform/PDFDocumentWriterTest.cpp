/*
 * Draws documents with PDFGraphics, writes them as PDF and reads them back with PdfTools to
 * compare pages, outline, fonts and text with what was drawn. PDFDocumentWriter takes a finished
 * document and writes it in one call, while PDFPageStream is attached before the drawing, takes
 * over pages as they are left and completes the file in Finish. Both report to a
 * RecordingListener, whose progress and errors tell success, failure and a stop apart. The tests
 * of failed or abandoned writes share one rule: an old file at the target keeps its contents, and
 * nothing is left beside it.
 */
#include <QDir>
#include <QFile>

#include "MerTest.h"
#include "PdfTools.h"
#include "ScopedFileSizeLimit.h"
#include "platform/PDFContent.h"
#include "platform/PDFDocumentWriter.h"
#include "platform/PDFGraphics.h"
#include "platform/SaveFile.h"
#include "platform/Shapes.h"
#include "platform/UnattendedEnd.h"

namespace {

// Keeps every call of the writer.
struct RecordingListener : PDFWriteEventListener
{
    QList<double> progress;
    QStringList errors;
    int stopAfter = -1; // answer true (stop) on that call
    bool UpdateProgress(double fraction) override
    {
        progress << fraction;
        // The fraction is already recorded, so the size is the number of this call: with stopAfter
        // 0 the first call gives 1 > 0 and stops, with 2 the third does. A negative value never
        // stops.
        return stopAfter >= 0 && progress.size() > stopAfter;
    }
    // Only the text is kept, so the tests can count and read the errors after the writer is gone.
    void ErrorOccurred(const PDFDocumentException& error) override { errors << error.message(); }
};

// A letter page with margins of 25 and text in Arial.
std::unique_ptr<PDFGraphics> letter()
{
    auto g = std::make_unique<PDFGraphics>(612, 792);
    g->MarginBottom = g->MarginLeft = g->MarginRight = g->MarginTop = 25;
    g->TextFont = QStringLiteral("Arial");
    return g;
}

class PDFDocumentWriterTest : public MerTest
{
protected:
    QString path(const QString& name) const { return QDir(home()).filePath(name); }

    // The writer is given a pointer to the document, not the document itself, so `doc` has to
    // outlive the call; each call starts with a new writer.
    bool write(const PDFGraphics& doc, const QString& file, RecordingListener& listener)
    {
        PDFDocumentWriter writer;
        writer.SourceDocument = &doc;
        return writer.WriteToFile(file, &listener);
    }

    // "old.pdf" holds "old contents", with nothing of its name beside it.
    bool oldFileAlone() const
    {
        QFile old(path("old.pdf"));
        // The trailing wildcard also finds a temporary file named after the target with something
        // added, so a partial file left behind fails this check just as changed contents do.
        return old.open(QIODevice::ReadOnly) && old.readAll() == "old contents" &&
               QDir(home()).entryList({"old.pdf*"}, QDir::Files) == QStringList{"old.pdf"};
    }
};

} // namespace

TEST_F(PDFDocumentWriterTest, WritesPagesOutlineInformationFontsAndText)
{
    auto g = letter();
    // Each axis loses both its margins: 612 - 25 - 25 = 562 and 792 - 25 - 25 = 742.
    EXPECT_EQ(g->VisibleWidth(), 562);
    EXPECT_EQ(g->VisibleHeight(), 742);
    auto charts = std::make_shared<PDFDocumentOutlineNode>();
    charts->Title = QStringLiteral("Charts");
    // Pages count from 1: no NextPage has been called yet, and the outline read back gives "Charts
    // -> 1".
    charts->TargetPage = g->CurrentPage();
    g->Outline().Append(charts);

    g->TextSize = 14;
    g->Bold = true;
    g->DrawString(QStringLiteral("Merrowin Software"), 0, 34);
    g->Bold = false;
    g->DrawString(QStringLiteral("오늘은 기분이 좋았다"), 0, 80);
    g->PenWidth = 0.65;
    g->DrawLine(0, 90, 563, 90);
    g->NextPage();
    // The margins carry over to the new page, so the width is the same as on the first.
    EXPECT_EQ(g->VisibleWidth(), 562);
    auto block = std::make_shared<PDFDocumentOutlineNode>(QStringLiteral("1/2/10 ~ 1/11/10"), g->CurrentPage());
    // Charts is already in the outline, but the node is shared, so a child added on a later page
    // still comes out below it, indented by two spaces in the text read back.
    charts->Append(block);
    g->DrawString(QStringLiteral("Second page"), 0, 30);
    g->NextPage();
    g->Outline().Append(std::make_shared<PDFDocumentOutlineNode>(QStringLiteral("Stay Well Strategies"), 3));
    g->DrawString(QStringLiteral("Third page"), 0, 30);
    g->Title = QStringLiteral("Merrowin Report");
    g->Author = QStringLiteral("The Merrowin developers");
    g->CreatorApp = QStringLiteral("Merrowin Software");
    g->ProducerApp = QStringLiteral("Merrowin with cairo and pango");

    RecordingListener listener;
    const QString file = path("report.pdf");
    ASSERT_TRUE(write(*g, file, listener)) << listener.errors.join("; ").toStdString();
    EXPECT_TRUE(listener.errors.isEmpty());
    // Two calls at least, so that the opening 0 and the closing 1 are separate reports. The value
    // 1.0 means a completed file, which is why the failing writes below check that it was never
    // reported.
    ASSERT_GE(listener.progress.size(), 2);
    EXPECT_EQ(listener.progress.first(), 0.0);
    EXPECT_EQ(listener.progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(listener.progress.begin(), listener.progress.end()));

    const auto info = PdfTools::info(file);
    EXPECT_EQ(info.value("Pages"), "3");
    EXPECT_EQ(info.value("Title"), "Merrowin Report");
    EXPECT_EQ(info.value("Author"), "The Merrowin developers");
    EXPECT_EQ(info.value("Creator"), "Merrowin Software");
    EXPECT_EQ(info.value("Producer"), "Merrowin with cairo and pango");
    EXPECT_TRUE(info.value("Page size").startsWith("612 x 792")) << info.value("Page size").toStdString();

    EXPECT_EQ(PdfTools::outline(file),
              (QStringList{"Charts -> 1", "  1/2/10 ~ 1/11/10 -> 2", "Stay Well Strategies -> 3"}));

    const QString page1 = PdfTools::text(file, 1);
    EXPECT_TRUE(page1.contains("Merrowin Software"));
    EXPECT_TRUE(page1.contains(QStringLiteral("오늘은 기분이 좋았다"))) << page1.toStdString();
    EXPECT_TRUE(PdfTools::text(file, 3).contains("Third page"));

    const QStringList fonts = PdfTools::fonts(file);
    ASSERT_FALSE(fonts.isEmpty());
    bool liberationBold = false;
    bool korean = false;
    for (const QString& row : fonts) {
        const QStringList cols = row.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 4);
        EXPECT_TRUE(row.contains(" yes ")) << "not embedded: " << row.toStdString();
        liberationBold |= row.contains("LiberationSans-Bold");
        // The Latin face has no Hangul, so the Korean line needs a fallback face; which one is
        // picked depends on the fonts installed, hence several names.
        korean |= row.contains("Nanum") || row.contains("CJK") || row.contains("Droid");
    }
    EXPECT_TRUE(liberationBold) << fonts.join("\n").toStdString();
    EXPECT_TRUE(korean) << fonts.join("\n").toStdString();
}

TEST_F(PDFDocumentWriterTest, MeasuresAsItDrawsAndClipsToTheMargins)
{
    auto g = letter();
    g->TextSize = 10;
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    // Measures are whole points, and the wrapping measured is the wrapping drawn.
    const double w = g->StringWidth(text);
    EXPECT_EQ(w, double(qRound(w)));
    const QStringList lines = g->WrappedLines(text, 100);
    EXPECT_GE(lines.size(), 3);
    // The height should be the number of wrapped lines times the line height; one point of slack
    // allows for rounding.
    EXPECT_NEAR(g->StringHeight(text, 100), lines.size() * g->TextHeight(), 1.0);
    g->DrawString(text, 0, 20, 100);
    // At size 10 this short word ends long before x = 0, so all of it lies left of the margin and
    // the clip must keep it out of the page's text.
    g->DrawString(QStringLiteral("outside"), -300, 300);

    RecordingListener listener;
    const QString file = path("wrap.pdf");
    ASSERT_TRUE(write(*g, file, listener));
    const QString drawn = PdfTools::text(file);
    QStringList drawnLines = drawn.split('\n', Qt::SkipEmptyParts);
    // Both sides are trimmed because only the words and the places of the line breaks matter:
    // extracted text can carry layout spaces, and a wrapped line can keep the space it was broken
    // at.
    for (QString& l : drawnLines)
        l = l.trimmed();
    drawnLines.removeAll(QString());
    drawnLines.removeAll(QStringLiteral("\f"));
    QStringList measured = lines;
    for (QString& l : measured)
        l = l.trimmed();
    EXPECT_EQ(drawnLines, measured);
    EXPECT_FALSE(drawn.contains("outside"));
}

TEST_F(PDFDocumentWriterTest, ShapesAndPicturesReachThePage)
{
    auto g = letter();
    g->ForeColor = QColor(192, 31, 37);
    g->FillOval(10, 10, 20, 20);
    g->FillRoundRect(40, 10, 30, 20, 4, 4);
    // The numbers are x, y pairs: a triangle with corners (0, 50), (20, 50) and (10, 70).
    g->FillPolygon({0, 50, 20, 50, 10, 70});
    Group2D capsule;
    auto oval = std::make_shared<OvalShape>();
    oval->Width = oval->Height = 6.3;
    oval->X = 7.95;
    oval->FillColor = Qt::white;
    oval->BorderColor = QColor(192, 31, 37);
    oval->BorderWidth = 0.5;
    capsule.Append(oval);
    auto curve = std::make_shared<CurveShape>();
    // Order 2 goes with two control points, both set below: (10, 110) and (70, 10).
    curve->Order = 2;
    curve->X2 = 80;
    curve->Y2 = 20;
    curve->ControlX[0] = 10;
    curve->ControlY[0] = 110;
    curve->ControlX[1] = 70;
    curve->ControlY[1] = 10;
    curve->BorderWidth = 2;
    capsule.Append(curve);
    g->DrawObject(capsule, 100, 100);
    PDFText title(QStringLiteral("Coped/Mood"), QStringLiteral("Arial"), 11, 20, 200);
    // Half of pi, a quarter turn in radians. The turned title must still read back as one piece of
    // text.
    title.Rotation = 1.5707963267899465;
    title.FillColor = Qt::black;
    g->DrawObject(title);
    PDFGroup pen;
    pen.Left = 200;
    pen.Top = 200;
    auto nib = std::make_shared<PDFPolygon>();
    nib->AppendPoint({0, 15.2});
    nib->AppendPoint({1.85, 9.65});
    nib->AppendPoint({5.6, 13.25});
    nib->Fill = true;
    nib->Stroke = false;
    pen.Append(nib);
    g->DrawObject(pen);
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    g->DrawPicture(PDFImage(image), 300, 300);
    g->DrawNoteIcon(400, 400);

    // The pen's nib tip lands at (200, 215.2).
    const DrawCall& penCall = g->pages().last().at(g->pages().last().size() - 3);
    // The pen is the third call from the end, as only the picture and the note icon were drawn
    // after it, one call each. Another drawing added after the pen would shift this index.
    ASSERT_EQ(penCall.primitives.size(), 1);
    // The recorded path has the group's Left and Top added to the polygon's own point, 200 + 0 and
    // 200 + 15.2, but not the page margin of 25.
    EXPECT_EQ(penCall.primitives[0].path.elementAt(0).x, 200.0);
    EXPECT_NEAR(penCall.primitives[0].path.elementAt(0).y, 215.2, 1e-9);

    RecordingListener listener;
    ASSERT_TRUE(write(*g, path("shapes.pdf"), listener));
    EXPECT_TRUE(PdfTools::text(path("shapes.pdf")).contains("Coped/Mood"));
}

TEST_F(PDFDocumentWriterTest, FailedWritesReportAndLeaveNoFile)
{
    auto g = letter();
    for (int i = 0; i < 40; ++i) {
        g->DrawString(QStringLiteral("Line %1 of a document that is too large for the limit").arg(i), 0, 20 * i);
        if (i % 10 == 9)
            g->NextPage();
    }

    // A folder that cannot hold files.
    QFile blocker(path("not-a-folder"));
    // A plain file takes the place of the folder, so creating anything below it fails even for
    // root, which a folder without write permission would not ensure.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordingListener missing;
    EXPECT_FALSE(write(*g, path("not-a-folder/report.pdf"), missing));
    ASSERT_EQ(missing.errors.size(), 1);
    EXPECT_TRUE(missing.errors[0].contains("report.pdf")) << missing.errors[0].toStdString();
    EXPECT_FALSE(missing.progress.contains(1.0));

    // A disk that fills up while the file is written: the old file stays as it was.
    const QString target = path("old.pdf");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    RecordingListener full;
    bool written = true;
    {
        // The document needs more than 3000 bytes, so the write fails part way. The block keeps
        // the limit to the write alone, and the checks run without it.
        const ScopedFileSizeLimit limit(3000);
        written = write(*g, target, full);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(full.errors.size(), 1);
    EXPECT_FALSE(full.progress.contains(1.0));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old contents");
    old.close();
    EXPECT_EQ(QDir(home()).entryList({"old.pdf*"}, QDir::Files), QStringList{"old.pdf"});

    // A listener that stops the writer: no file, no error.
    RecordingListener stopper;
    stopper.stopAfter = 0;
    // False stands for a failure as well as a stop; the empty error list is what tells that this
    // was a stop.
    EXPECT_FALSE(write(*g, path("stopped.pdf"), stopper));
    EXPECT_TRUE(stopper.errors.isEmpty());
    EXPECT_FALSE(QFile::exists(path("stopped.pdf")));
}

namespace {

// Draws `pages` numbered pages with an outline entry for every tenth, as a long report does.
void drawNumberedPages(PDFGraphics& g, int pages)
{
    g.Title = QStringLiteral("Merrowin Charts");
    for (int i = 1; i <= pages; ++i) {
        // The break comes before each page but the first, so the last page is still the current
        // one on return and no empty page follows it.
        if (i > 1)
            g.NextPage();
        // Pages 1, 11, 21 and so on get an entry: 25 pages give three, "Block 1", "Block 11" and
        // "Block 21".
        if (i % 10 == 1)
            g.Outline().Append(std::make_shared<PDFDocumentOutlineNode>(QStringLiteral("Block %1").arg(i), i));
        g.DrawString(QStringLiteral("Page %1 of the long document").arg(i), 0, 30);
        g.DrawRect(0, 40, 200 + i, 100);
    }
}

} // namespace

TEST_F(PDFDocumentWriterTest, StreamedPagesComeOutAsTheWholeDocumentAndLeaveMemory)
{
    // More than three times the pages that may wait, so the stream has to write pages out while
    // the drawing is still going on.
    const int pages = int(PDFPageStream::MaxWaitingPages) * 3 + 5;
    auto whole = letter();
    drawNumberedPages(*whole, pages);
    RecordingListener wholeListener;
    ASSERT_TRUE(write(*whole, path("whole.pdf"), wholeListener));

    auto g = letter();
    // Attached before anything is drawn, so that it can take each page as NextPage leaves it.
    PDFPageStream stream(*g, path("streamed.pdf"));
    drawNumberedPages(*g, pages);
    // Only the page being drawn is still held.
    for (int i = 0; i < pages - 1; ++i)
        EXPECT_TRUE(g->pages().at(i).isEmpty()) << i;
    // NextPage hands a page over, and none follows the last page, so that one stays in the
    // graphics until Finish takes it.
    EXPECT_FALSE(g->pages().last().isEmpty());
    RecordingListener listener;
    ASSERT_TRUE(stream.Finish(&listener)) << listener.errors.join("; ").toStdString();
    EXPECT_TRUE(listener.errors.isEmpty());
    EXPECT_EQ(listener.progress.first(), 0.0);
    EXPECT_EQ(listener.progress.last(), 1.0);

    const QString file = path("streamed.pdf");
    EXPECT_EQ(PdfTools::info(file).value("Pages"), QString::number(pages));
    EXPECT_EQ(PdfTools::info(file).value("Title"), "Merrowin Charts");
    EXPECT_EQ(PdfTools::outline(file), PdfTools::outline(path("whole.pdf")));
    // Each page's text holds its own number, so a page lost, repeated or out of order between the
    // batches shows up against the document written whole.
    for (int i : {1, 2, pages / 2, pages - 1, pages})
        EXPECT_EQ(PdfTools::text(file, i), PdfTools::text(path("whole.pdf"), i)) << i;
    EXPECT_TRUE(PdfTools::text(file, pages).contains(QStringLiteral("Page %1 of").arg(pages)));
}

TEST_F(PDFDocumentWriterTest, AStreamThatFailsOrIsDroppedLeavesTheOldFile)
{
    const QString target = path("old.pdf");
    ASSERT_TRUE(SaveFile::writeFile(target, "old contents", SaveFile::Access::User));
    const auto oldKept = [this] { return oldFileAlone(); };

    // Dropped before it was finished, as when the drawing fails.
    {
        auto g = letter();
        // Declared after the graphics and so destroyed before it, while the object it refers to
        // still exists. Without Finish, its destruction must not replace the target.
        PDFPageStream stream(*g, target);
        drawNumberedPages(*g, 30);
    }
    EXPECT_TRUE(oldKept());

    // A disk that fills up while the pages are written: one error, the drawing goes on to the end.
    RecordingListener full;
    bool written = true;
    {
        // Declared first and so lifted last: the limit covers the drawing, Finish and the stream's
        // destructor.
        const ScopedFileSizeLimit limit(3000);
        auto g = letter();
        PDFPageStream stream(*g, target);
        drawNumberedPages(*g, 60);
        // The listener comes in only here, so a write that fails during the drawing has to be
        // remembered by the stream until Finish can report it, once.
        written = stream.Finish(&full);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(full.errors.size(), 1);
    EXPECT_FALSE(full.progress.contains(1.0));
    EXPECT_TRUE(oldKept());

    // A folder that cannot be written to.
    auto g = letter();
    // Here old.pdf, a plain file, stands where a folder is needed. Making the stream and drawing
    // on it still go through; Finish is where the failure comes out.
    PDFPageStream stream(*g, path("old.pdf/report.pdf"));
    drawNumberedPages(*g, 3);
    RecordingListener missing;
    EXPECT_FALSE(stream.Finish(&missing));
    ASSERT_EQ(missing.errors.size(), 1);
    EXPECT_TRUE(missing.errors[0].contains("report.pdf")) << missing.errors[0].toStdString();
}

// The program is asked to end with nobody there (the signal's handler marks it before the event
// loop hears of it) while a document is drawn or written: the next page is refused, a writer or a
// stream stops, nothing is told and the old file stays, with nothing beside it.
TEST_F(PDFDocumentWriterTest, AtAnUnattendedEndTheDocumentIsGivenUpAndNoFileIsLeft)
{
    const QString target = path("old.pdf");
    ASSERT_TRUE(SaveFile::writeFile(target, "old contents", SaveFile::Access::User));
    const auto oldKept = [this] { return oldFileAlone(); };
    struct Ended
    {
        // The mark is shared by the whole process, so the destructor clears it however the block
        // is left; otherwise later tests would run as if the program were ending.
        Ended() { UnattendedEnd::armLastResort(); }
        ~Ended() { UnattendedEnd::reset(); }
    };

    // Asked while the pages are drawn: the next page is refused.
    {
        auto g = letter();
        PDFPageStream stream(*g, target);
        drawNumberedPages(*g, 20);
        // Destroyed before the stream, so the mark is already cleared when the unfinished stream
        // is dropped.
        const Ended ended;
        // An exception takes the drawing code out of its loops at the next page break, without a
        // check of its own on each page.
        EXPECT_THROW(g->NextPage(), PDFDocumentGivenUp);
    }
    EXPECT_TRUE(oldKept());

    // Asked once the pages are drawn: the stream writes out nothing more.
    {
        auto g = letter();
        PDFPageStream stream(*g, target);
        drawNumberedPages(*g, 20);
        const Ended ended;
        RecordingListener listener;
        // The same outcome as a listener's stop: false, no error and no final 1.0.
        EXPECT_FALSE(stream.Finish(&listener));
        EXPECT_TRUE(listener.errors.isEmpty()) << listener.errors.join("; ").toStdString();
        EXPECT_FALSE(listener.progress.contains(1.0));
    }
    EXPECT_TRUE(oldKept());

    // A whole document written while the end is asked.
    auto g = letter();
    drawNumberedPages(*g, 20);
    const Ended ended;
    RecordingListener listener;
    // The pages were all drawn before the mark was set, so it is the writer itself that has to
    // notice it.
    EXPECT_FALSE(write(*g, target, listener));
    EXPECT_TRUE(listener.errors.isEmpty()) << listener.errors.join("; ").toStdString();
    EXPECT_TRUE(oldKept());
}
