/*
 * Writes recorded drawing calls to a PDF file through cairo, in one of two ways. WriteToFile draws
 * a complete document and reports progress meanwhile; PDFPageStream takes the pages as the
 * document hands them over and has a worker thread write them from a short queue. Both use
 * CairoFile in the same order: open, one call for each page, then finish, which adds metadata and
 * outline, appends an information update worked out from the file's last bytes, and commits or
 * cancels. What cairo produces passes through writeChunk, which counts the bytes and keeps the
 * first error.
 */
#include "platform/PDFDocumentWriter.h"

#include "platform/BusyWork.h"
#include "platform/PDFGraphics.h"
#include "platform/PangoText.h"
#include "platform/PdfLibraries.h"
#include "platform/SaveFile.h"
#include "platform/UnattendedEnd.h"
#include "support/WorkingFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

using PdfLibraries::lib;

namespace {

// ---- Drawing the recorded calls with cairo ------------------------------------------------

void setColour(cairo_t* cr, const QColor& colour)
{
    const QColor c = colour.toRgb();
    lib().cairo_set_source_rgba(cr, c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

// Replays a Qt path as cairo's current path. Qt marks a closed subpath only by its last point
// lying on its first, so that is looked for at each new subpath and at the end. Without the close,
// the outline would show two butt ends at the starting corner instead of a mitred join.
void addPath(cairo_t* cr, const QPainterPath& path)
{
    lib().cairo_new_path(cr);
    QPointF start;
    QPointF last;
    int segments = 0;
    const auto closeIfBack = [&] {
        // A single segment that ends where it began is not closed.
        if (segments > 1 && last == start)
            lib().cairo_close_path(cr);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            closeIfBack();
            lib().cairo_move_to(cr, e.x, e.y);
            start = last = QPointF(e.x, e.y);
            segments = 0;
        } else if (e.isLineTo()) {
            lib().cairo_line_to(cr, e.x, e.y);
            last = QPointF(e.x, e.y);
            ++segments;
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            lib().cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, end.x, end.y);
            last = QPointF(end.x, end.y);
            ++segments;
            // A curve takes three elements: this one holds the first control point, the next two
            // hold the second control point and the end. The two are skipped here.
            i += 2;
        }
    }
    closeIfBack();
}

void drawPath(cairo_t* cr, const Primitive& p)
{
    addPath(cr, p.path);
    lib().cairo_set_fill_rule(cr, p.path.fillRule() == Qt::OddEvenFill ? CAIRO_FILL_RULE_EVEN_ODD
                                                                       : CAIRO_FILL_RULE_WINDING);
    // The fill comes first so that the outline lies on top of it; cairo_fill would use up the
    // path, so it is preserved when a stroke follows.
    if (p.fill) {
        setColour(cr, p.fillColor);
        if (p.stroke)
            lib().cairo_fill_preserve(cr);
        else
            lib().cairo_fill(cr);
    }
    if (p.stroke) {
        setColour(cr, p.strokeColor);
        // Width 0 is the thinnest line a device shows.
        lib().cairo_set_line_width(cr, p.strokeWidth > 0 ? p.strokeWidth : 0.25);
        lib().cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        lib().cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        lib().cairo_stroke(cr);
    }
    // With neither fill nor stroke the path would still be current, and the rectangle of a
    // following drawImage() would be added to it.
    lib().cairo_new_path(cr);
}

void drawText(cairo_t* cr, const Primitive& p)
{
    lib().cairo_save(cr);
    const QTransform& t = p.transform;
    cairo_matrix_t m;
    lib().cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    // The primitive's transform is put on top of the page's, so `origin` is in the text's own
    // coordinates; the restore below takes it off again.
    lib().cairo_transform(cr, &m);
    PangoContext* context = PangoText::drawingContext(cr);
    PangoLayout* layout = PangoText::layout(context, p.runs, p.wrapWidth);
    double x = p.origin.x();
    double y = p.origin.y();
    // Pango places a layout by its top left corner. With an origin y of 100 and a baseline 12
    // below the top, the layout starts at 88 and the baseline falls on 100.
    if (!p.fromTop)
        y -= PangoText::baseline(layout);
    // Only the first line is measured: if it is 50 wide and the origin is at 200, the layout
    // starts at 175.
    if (p.centred)
        x -= PangoText::firstLineWidth(layout) / 2;
    lib().cairo_move_to(cr, x, y);
    lib().pango_cairo_show_layout(cr, layout);
    lib().g_object_unref(layout);
    lib().g_object_unref(context);
    lib().cairo_restore(cr);
}

void drawImage(cairo_t* cr, const Primitive& p)
{
    // An empty source would make the scale below a division by zero.
    if (p.source.width() <= 0 || p.source.height() <= 0)
        return;
    // This format has the memory layout of cairo's ARGB32. The surface does not copy the pixels,
    // so `image` has to live until the surface is finished.
    const QImage image = p.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cairo_surface_t* surface =
        lib().cairo_image_surface_create_for_data(const_cast<uchar*>(image.constBits()), CAIRO_FORMAT_ARGB32,
                                                  image.width(), image.height(), int(image.bytesPerLine()));
    lib().cairo_save(cr);
    lib().cairo_translate(cr, p.target.x(), p.target.y());
    // From here on, units are source pixels: a source 200 wide in a target 100 wide gives a scale
    // of 0.5. The surface is shifted so that the source's corner lies at the origin, and the
    // rectangle cuts off the rest of the picture.
    lib().cairo_scale(cr, p.target.width() / p.source.width(), p.target.height() / p.source.height());
    lib().cairo_set_source_surface(cr, surface, -p.source.x(), -p.source.y());
    lib().cairo_rectangle(cr, 0, 0, p.source.width(), p.source.height());
    lib().cairo_fill(cr);
    lib().cairo_restore(cr);
    // Finishing ends the surface's use of the pixels, which cairo requires before `image` frees
    // them.
    lib().cairo_surface_finish(surface);
    lib().cairo_surface_destroy(surface);
}

void drawPrimitive(cairo_t* cr, const Primitive& p)
{
    switch (p.kind) {
    case Primitive::Kind::Path:
        drawPath(cr, p);
        break;
    case Primitive::Kind::Text:
        drawText(cr, p);
        break;
    case Primitive::Kind::Image:
        drawImage(cr, p);
        break;
    }
}

void addOutline(cairo_surface_t* surface, int parent, const PDFDocumentOutlineNode& node, int pages)
{
    // A node is added before its children, because they need the id that cairo returns for it.
    // Top-level entries start unfolded, deeper ones folded.
    for (int i = 0; i < node.Count(); ++i) {
        const PDFDocumentOutlineNode& child = *node.Child(i);
        const QByteArray title = child.Title.toUtf8();
        // A target outside the document is moved to the nearest page: in a file of 5 pages, 9
        // becomes 5 and 0 becomes 1.
        const QByteArray link = "page=" + QByteArray::number(qBound(1, child.TargetPage, pages));
        const int id = lib().cairo_pdf_surface_add_outline(
            surface, parent, title.constData(), link.constData(),
            parent == CAIRO_PDF_OUTLINE_ROOT ? CAIRO_PDF_OUTLINE_FLAG_OPEN : cairo_pdf_outline_flags_t(0));
        addOutline(surface, id, child, pages);
    }
}

// ---- The document information, as an update appended to the file ----------------------------

QByteArray pdfText(const QString& text)
{
    // A hexadecimal string in big-endian UTF-16 behind its byte order mark, so brackets and
    // backslashes in the text need no escaping.
    QByteArray hex = "<FEFF";
    for (QChar c : text)
        hex += QByteArray::number(c.unicode() + 0x10000, 16).mid(1).toUpper();
    return hex + '>';
}

// cairo cannot set the producer; the information dictionary is written again, with every
// entry, as an incremental update of the finished file.
QByteArray infoUpdate(const PDFGraphics& doc, const QByteArray& tail, qint64 fileSize)
{
    static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression startRe(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    static const QRegularExpression idRe(QStringLiteral("/ID\\s*(\\[[^\\]]*\\])"));
    const QString text = QString::fromLatin1(tail);
    // The last trailer is the one in force. If the tail holds none, or one of the needed entries
    // is absent, the result is empty and finish() appends nothing.
    const int trailer = int(text.lastIndexOf(QLatin1String("trailer")));
    if (trailer < 0)
        return {};
    const QString dict = text.mid(trailer);
    const auto size = sizeRe.match(dict);
    const auto root = rootRe.match(dict);
    const auto start = startRe.match(dict);
    if (!size.hasMatch() || !root.hasMatch() || !start.hasMatch())
        return {};
    // /Size is one more than the highest object number, so it is the first free number: with /Size
    // 20 the new dictionary becomes object 20 and the new trailer says /Size 21.
    const QByteArray number = size.captured(1).toLatin1();
    QByteArray info = "<< ";
    const auto entry = [&info](const char* key, const QString& value) {
        if (!value.isEmpty())
            info += QByteArray("/") + key + ' ' + pdfText(value) + ' ';
    };
    entry("Title", doc.Title);
    entry("Author", doc.Author);
    entry("Subject", doc.Subject);
    entry("Keywords", doc.Keywords);
    entry("Creator", doc.CreatorApp);
    entry("Producer", doc.ProducerApp.isEmpty() ? QStringLiteral("Merrowin (cairo)") : doc.ProducerApp);
    const QDateTime now = QDateTime::currentDateTime();
    // The offset is in minutes, and its sign is written apart from its digits: -210 gives -03'30'.
    const int offset = now.offsetFromUtc() / 60;
    info += "/CreationDate (D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + (offset < 0 ? '-' : '+') +
            QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0') + '\'' +
            QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0') + "') >>";

    QByteArray update = "\n";
    // Offsets count from the start of the file. After 1000 bytes and the newline in front, the
    // object starts at 1001.
    const qint64 objectAt = fileSize + update.size();
    update += number + " 0 obj\n" + info + "\nendobj\n";
    const qint64 xrefAt = fileSize + update.size();
    // A cross-reference entry has to be exactly 20 bytes long, hence the ten padded digits and the
    // space before the newline.
    update += "xref\n" + number + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    // /Prev points to the table cairo wrote, where readers find the unchanged objects.
    update += "trailer\n<< /Size " + QByteArray::number(number.toLongLong() + 1) + " /Root " +
              root.captured(1).toLatin1() + " /Info " + number + " 0 R /Prev " + start.captured(1).toLatin1();
    const auto id = idRe.match(dict);
    if (id.hasMatch())
        update += " /ID " + id.captured(1).toLatin1();
    update += " >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return update;
}

// ---- The write itself -----------------------------------------------------------------------

struct Output
{
    SaveFile* file = nullptr;
    // The last 4096 bytes at most, from which infoUpdate() reads the trailer.
    QByteArray tail;
    // Bytes written so far; after cairo has finished, the offset at which the update begins.
    qint64 size = 0;
    QString error;
};

// The stream callback of the cairo surface. The first error stays in `error`, and from then on
// each chunk is refused without touching the file. A short write counts as a failure too.
cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<Output*>(closure);
    if (!out->error.isEmpty())
        return CAIRO_STATUS_WRITE_ERROR;
    if (out->file->write(reinterpret_cast<const char*>(data), length) != qint64(length)) {
        out->error = out->file->errorString();
        return CAIRO_STATUS_WRITE_ERROR;
    }
    out->size += length;
    out->tail.append(reinterpret_cast<const char*>(data), int(length));
    if (out->tail.size() > 4096)
        out->tail = out->tail.right(4096);
    return CAIRO_STATUS_SUCCESS;
}

QString cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("The PDF file \"%1\" could not be written: %2").arg(QFileInfo(path).fileName(), reason);
}

// One PDF file being written through cairo, page by page, all on one thread. Its folder is noted
// for as long as the file is written beside its place: the next start removes what a killed run
// left in it, in whatever folder the user chose.
class CairoFile
{
public:
    explicit CairoFile(const QString& path)
        : m_path(path), m_note(QFileInfo(path).absolutePath()), m_file(path, SaveFile::Access::User)
    {
    }
    ~CairoFile()
    {
        // Both pointers are null after finish() or a failed open(), so this releases only what was
        // opened and not finished.
        if (m_cr)
            lib().cairo_destroy(m_cr);
        if (m_surface)
            lib().cairo_surface_destroy(m_surface);
    }

    bool open()
    {
        if (!m_file.open(QIODevice::WriteOnly)) {
            m_error = cannotWrite(m_path, m_file.errorString());
            return false;
        }
        // cairo keeps the address of m_out for as long as the surface lives, so a CairoFile must
        // stay where it is once opened.
        m_out.file = &m_file;
        // Every page sets its own size.
        m_surface = lib().cairo_pdf_surface_create_for_stream(writeChunk, &m_out, 612, 792);
        m_cr = lib().cairo_create(m_surface);
        return true;
    }

    // Draws one page; `afterCall` is asked after each call whether to stop.
    void page(const QList<DrawCall>& calls, const PDFPageGeometry& g, const std::function<bool()>& afterCall)
    {
        // cairo allows a new page size only before anything is drawn on the page.
        lib().cairo_pdf_surface_set_size(m_surface, g.width, g.height);
        lib().cairo_save(m_cr);
        lib().cairo_translate(m_cr, g.left, g.top);
        // Drawing is cut off at the margins. On a page of 612 by 792 with margins of 36, the area
        // is 540 by 720 and its origin is at (36, 36).
        lib().cairo_rectangle(m_cr, 0, 0, g.width - g.left - g.right, g.height - g.top - g.bottom);
        lib().cairo_clip(m_cr);
        for (const DrawCall& call : calls) {
            for (const Primitive& p : call.primitives)
                drawPrimitive(m_cr, p);
            // A stop leaves the rest of the page undrawn, but the restore and show_page below
            // still run, so that the save is matched.
            if (afterCall && afterCall())
                break;
        }
        lib().cairo_restore(m_cr);
        lib().cairo_show_page(m_cr);
    }

    // Ends the file of `pages` pages with the document's information and outline and puts it in
    // the target's place; a stopped file is dropped. False with error() on a failure.
    bool finish(const PDFGraphics& doc, int pages, bool stopped)
    {
        const auto meta = [this](cairo_pdf_metadata_t key, const QString& value) {
            if (!value.isEmpty())
                lib().cairo_pdf_surface_set_metadata(m_surface, key, value.toUtf8().constData());
        };
        // Metadata and outline must be set before the surface is finished, as nothing can be added
        // to it afterwards.
        meta(CAIRO_PDF_METADATA_TITLE, doc.Title);
        meta(CAIRO_PDF_METADATA_AUTHOR, doc.Author);
        meta(CAIRO_PDF_METADATA_SUBJECT, doc.Subject);
        meta(CAIRO_PDF_METADATA_KEYWORDS, doc.Keywords);
        meta(CAIRO_PDF_METADATA_CREATOR, doc.CreatorApp);
        addOutline(m_surface, CAIRO_PDF_OUTLINE_ROOT, doc.Outline(), pages);
        lib().cairo_destroy(m_cr);
        m_cr = nullptr;
        // Finishing sends the remaining bytes through writeChunk, so the status, the tail and the
        // size are final only after this. The status has to be read before the surface is
        // destroyed.
        lib().cairo_surface_finish(m_surface);
        const cairo_status_t status = lib().cairo_surface_status(m_surface);
        lib().cairo_surface_destroy(m_surface);
        m_surface = nullptr;

        // A stop comes before the status check: it returns false with error() still empty, which
        // is how callers tell it from a failure.
        if (stopped) {
            m_file.cancelWriting();
            return false;
        }
        // The file's own message says more than cairo's general write error, so it is preferred.
        if (status != CAIRO_STATUS_SUCCESS)
            return fail(m_out.error.isEmpty() ? QString::fromUtf8(lib().cairo_status_to_string(status)) : m_out.error);
        // The update goes straight to the file, past writeChunk, so m_out.size still is the length
        // of cairo's part, on which the offsets rest.
        const QByteArray update = infoUpdate(doc, m_out.tail, m_out.size);
        if (!update.isEmpty() && m_file.write(update) != update.size())
            return fail(m_file.errorString());
        // A full disk may only show when the last buffered bytes go out.
        if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
            return fail(m_file.errorString());
        if (!m_file.commit()) {
            m_error = cannotWrite(m_path, m_file.errorString());
            return false;
        }
        return true;
    }

    // Whether a write has failed already (the rest of the file need not be drawn).
    bool failing() const { return !m_out.error.isEmpty(); }
    QString error() const { return m_error; }

private:
    bool fail(const QString& reason)
    {
        m_error = cannotWrite(m_path, reason);
        m_file.cancelWriting();
        return false;
    }

    QString m_path;
    WorkingFiles::FolderNote m_note; // outlives the file written beside the target
    SaveFile m_file;
    Output m_out;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    QString m_error;
};

// What WriteToFile and the running work share. `progress` and `stop` are exchanged while the work
// runs and so are atomic; `error` and `stopped` are plain and are read only after runTicking has
// returned.
struct Job
{
    const PDFGraphics* doc = nullptr;
    QString path;
    std::atomic<double> progress{0};
    std::atomic<bool> stop{false};
    QString error; // empty on success
    bool stopped = false;
};

void run(Job& job)
{
    const PDFGraphics& doc = *job.doc;
    CairoFile out(job.path);
    if (!out.open()) {
        job.error = out.error();
        return;
    }
    const int pages = doc.PageCount();
    // Starting at 1 leaves a share for finishing the file and keeps the divisor above zero: after
    // 9 of 9 calls the progress is 0.9.
    qint64 objects = 1;
    for (const auto& page : doc.pages())
        objects += page.size();
    qint64 written = 0;
    const auto afterCall = [&] {
        job.progress = double(++written) / double(objects);
        if (UnattendedEnd::asked())
            job.stop = true;
        return bool(job.stop);
    };
    for (int number = 1; number <= pages && !job.stop; ++number)
        out.page(doc.pages().at(number - 1), doc.pageGeometry(number), afterCall);
    // The request is fixed here. One that arrives while the file is being finished no longer drops
    // it.
    job.stopped = job.stop;
    if (!out.finish(doc, pages, job.stopped))
        job.error = out.error();
}

} // namespace

// Returns true only when the file has been committed. A failure is told to the listener, whereas a
// stop the listener itself asked for returns false without an error.
bool PDFDocumentWriter::WriteToFile(const QString& file, PDFWriteEventListener* listener)
{
    const auto fail = [listener](const QString& message) {
        if (listener)
            listener->ErrorOccurred(PDFDocumentException(message));
        return false;
    };
    if (!SourceDocument)
        return fail(QStringLiteral("There is no document to write."));
    if (file.isEmpty())
        return fail(QStringLiteral("No file was given to write the PDF document to."));

    Job job;
    job.doc = SourceDocument;
    job.path = file;
    // A listener that answers true here stops the write before a file is opened.
    if (listener && listener->UpdateProgress(0.0))
        return false;

    double shown = 0;
    BusyWork::runTicking([&job] { run(job); },
                         [&] {
                             const double now = job.progress;
                             // A value is reported once, and 1.0 is held back until the file is in
                             // place.
                             if (listener && now != shown && now < 1.0) {
                                 shown = now;
                                 if (listener->UpdateProgress(now))
                                     job.stop = true;
                             }
                         });

    if (job.stopped)
        return false;
    if (!job.error.isEmpty())
        return fail(job.error);
    if (listener)
        listener->UpdateProgress(1.0);
    return true;
}

// ---- Writing while the document is drawn -------------------------------------------------------

struct PDFPageStream::State
{
    PDFGraphics* doc = nullptr;
    QString path;
    std::function<void()> whileWaiting;
    // Null once Finish() has waited for the thread, so that the destructor does not wait again.
    QThread* worker = nullptr;

    struct Page
    {
        QList<DrawCall> calls;
        PDFPageGeometry geometry;
    };
    // Guards queue, ended, dropped and handedOver. `written` is atomic, as the progress reads it
    // without the lock.
    std::mutex mutex;
    // Serves both directions: the worker waits on it for pages, the drawing thread for room in the
    // queue.
    std::condition_variable changed;
    std::deque<Page> queue; // pages handed over and not yet written
    bool ended = false;     // the last page is in the queue; the file is to be finished
    bool dropped = false;   // the file is to be dropped
    int handedOver = 0;
    std::atomic<int> written{0};
    QString error; // the worker's, read once it has finished
    bool succeeded = false;

    // The worker: writes the pages as they come, then finishes the file.
    void write()
    {
        CairoFile out(path);
        const bool opened = out.open();
        for (;;) {
            Page page;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return !queue.empty() || ended || dropped; });
                if (UnattendedEnd::asked())
                    dropped = true;
                // `ended` alone does not leave the loop while pages are queued, so they are still
                // written; `dropped` leaves at once.
                if (queue.empty() || dropped)
                    break;
                page = std::move(queue.front());
                queue.pop_front();
            }
            // After a failed write the pages are only taken, so that the drawing never waits.
            if (opened && !out.failing())
                out.page(page.calls, page.geometry, [] { return UnattendedEnd::asked(); });
            // Pages that were taken but not drawn are counted as well, since Finish() measures its
            // progress by this number.
            ++written;
            changed.notify_all();
        }
        bool drop = false;
        {
            // Read again under the lock, so that a drop asked for after the loop ended still
            // counts.
            std::lock_guard lock(mutex);
            drop = dropped;
        }
        if (!opened) {
            error = out.error();
            return;
        }
        succeeded = out.finish(*doc, written, drop);
        // A dropped file leaves `error` empty, so Finish() reports nothing for it.
        if (!succeeded && !drop)
            error = out.error();
    }

    // Runs on the thread that draws the document, called through the page sink. It queues the page
    // and then holds the drawing back while MaxWaitingPages or more are waiting, which bounds the
    // memory that recorded pages take.
    void hand(QList<DrawCall>&& calls, const PDFPageGeometry& geometry)
    {
        std::unique_lock lock(mutex);
        queue.push_back(Page{std::move(calls), geometry});
        ++handedOver;
        changed.notify_all();
        // A writer that stopped takes no more pages.
        while (queue.size() >= PDFPageStream::MaxWaitingPages && !dropped && !UnattendedEnd::asked()) {
            // The wait is timed because an unattended end does not signal `changed`, and so that
            // whileWaiting gets its turn about every 20 ms.
            changed.wait_for(lock, std::chrono::milliseconds(20));
            if (whileWaiting) {
                // The lock is released for the callback; otherwise the worker could not take a
                // page while it runs.
                lock.unlock();
                whileWaiting();
                lock.lock();
            }
        }
    }
};

PDFPageStream::PDFPageStream(PDFGraphics& doc, const QString& file, std::function<void()> whileWaiting)
    : m(std::make_unique<State>())
{
    m->doc = &doc;
    m->path = file;
    m->whileWaiting = std::move(whileWaiting);
    // The sink and the thread hold a bare pointer to the state, so the sink must be removed and
    // the thread ended before the state goes.
    doc.setPageSink([state = m.get()](QList<DrawCall>&& calls, const PDFPageGeometry& geometry) {
        state->hand(std::move(calls), geometry);
    });
    m->worker = QThread::create([state = m.get()] { state->write(); });
    // Started last, when the fields that the worker reads are set.
    m->worker->start();
}

// Without a Finish() before it, this drops the file: pages still queued are not written, and the
// destructor waits until the worker has cancelled it.
PDFPageStream::~PDFPageStream()
{
    m->doc->setPageSink({});
    if (m->worker) {
        {
            std::lock_guard lock(m->mutex);
            m->dropped = true;
        }
        m->changed.notify_all();
        m->worker->wait();
        delete m->worker;
    }
}

// Hands over the page still being drawn as the last one, then waits for the worker to write the
// queue and finish the file. It uses up the worker, so it can be called once only.
bool PDFPageStream::Finish(PDFWriteEventListener* listener)
{
    m->doc->setPageSink({});
    // Pages written during the drawing are left out of the progress: with 40 of 50 done at this
    // point, it starts at 0 and is 0.5 at 45.
    const int first = m->written;
    int total = 0;
    {
        std::lock_guard lock(m->mutex);
        m->queue.push_back(State::Page{m->doc->takeCurrentPage(), m->doc->pageGeometry(m->doc->CurrentPage())});
        total = ++m->handedOver;
        m->ended = true;
    }
    m->changed.notify_all();
    if (listener)
        listener->UpdateProgress(0.0);

    const auto wait = [this] {
        // `error` and `succeeded` may be read without the lock below, because the thread has ended
        // by then.
        m->worker->wait();
        delete m->worker;
        m->worker = nullptr;
    };
    double shown = 0;
    BusyWork::runTicking(wait, [&] {
        const double now = total > first ? double(m->written - first) / double(total - first) : 0;
        if (listener && now != shown && now < 1.0) {
            shown = now;
            if (listener->UpdateProgress(now)) {
                std::lock_guard lock(m->mutex);
                // Set under the lock and signalled, as the worker may be asleep waiting for a
                // page.
                m->dropped = true;
                m->changed.notify_all();
            }
        }
    });
    if (!m->succeeded) {
        if (listener && !m->error.isEmpty())
            listener->ErrorOccurred(PDFDocumentException(m->error));
        return false;
    }
    if (listener)
        listener->UpdateProgress(1.0);
    return true;
}
