#include "platform/PDFDocumentWriter.h"

#include "platform/PDFGraphics.h"
#include "platform/PangoText.h"
#include "platform/SaveFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

namespace {

// ---- Drawing the recorded calls with cairo ------------------------------------------------

void setColour(cairo_t* cr, const QColor& colour)
{
    const QColor c = colour.toRgb();
    cairo_set_source_rgba(cr, c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

void addPath(cairo_t* cr, const QPainterPath& path)
{
    cairo_new_path(cr);
    QPointF start;
    QPointF last;
    int segments = 0;
    const auto closeIfBack = [&] {
        if (segments > 1 && last == start)
            cairo_close_path(cr);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            closeIfBack();
            cairo_move_to(cr, e.x, e.y);
            start = last = QPointF(e.x, e.y);
            segments = 0;
        } else if (e.isLineTo()) {
            cairo_line_to(cr, e.x, e.y);
            last = QPointF(e.x, e.y);
            ++segments;
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, end.x, end.y);
            last = QPointF(end.x, end.y);
            ++segments;
            i += 2;
        }
    }
    closeIfBack();
}

void drawPath(cairo_t* cr, const Primitive& p)
{
    addPath(cr, p.path);
    cairo_set_fill_rule(cr, p.path.fillRule() == Qt::OddEvenFill ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (p.fill) {
        setColour(cr, p.fillColor);
        if (p.stroke)
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
    }
    if (p.stroke) {
        setColour(cr, p.strokeColor);
        // Width 0 is the thinnest line a device shows.
        cairo_set_line_width(cr, p.strokeWidth > 0 ? p.strokeWidth : 0.25);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

void drawText(cairo_t* cr, const Primitive& p)
{
    cairo_save(cr);
    const QTransform& t = p.transform;
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    cairo_transform(cr, &m);
    PangoContext* context = PangoText::drawingContext(cr);
    PangoLayout* layout = PangoText::layout(context, p.runs, p.wrapWidth);
    double x = p.origin.x();
    double y = p.origin.y();
    if (!p.fromTop)
        y -= PangoText::baseline(layout);
    if (p.centred)
        x -= PangoText::firstLineWidth(layout) / 2;
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    g_object_unref(context);
    cairo_restore(cr);
}

void drawImage(cairo_t* cr, const Primitive& p)
{
    if (p.source.width() <= 0 || p.source.height() <= 0)
        return;
    const QImage image = p.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(const_cast<uchar*>(image.constBits()), CAIRO_FORMAT_ARGB32, image.width(),
                                            image.height(), int(image.bytesPerLine()));
    cairo_save(cr);
    cairo_translate(cr, p.target.x(), p.target.y());
    cairo_scale(cr, p.target.width() / p.source.width(), p.target.height() / p.source.height());
    cairo_set_source_surface(cr, surface, -p.source.x(), -p.source.y());
    cairo_rectangle(cr, 0, 0, p.source.width(), p.source.height());
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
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
    for (int i = 0; i < node.Count(); ++i) {
        const PDFDocumentOutlineNode& child = *node.Child(i);
        const QByteArray title = child.Title.toUtf8();
        const QByteArray link = "page=" + QByteArray::number(qBound(1, child.TargetPage, pages));
        const int id = cairo_pdf_surface_add_outline(surface, parent, title.constData(), link.constData(),
                                                     parent == CAIRO_PDF_OUTLINE_ROOT ? CAIRO_PDF_OUTLINE_FLAG_OPEN
                                                                                      : cairo_pdf_outline_flags_t(0));
        addOutline(surface, id, child, pages);
    }
}

// ---- The document information, as an update appended to the file ----------------------------

QByteArray pdfText(const QString& text)
{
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
    const int trailer = int(text.lastIndexOf(QLatin1String("trailer")));
    if (trailer < 0)
        return {};
    const QString dict = text.mid(trailer);
    const auto size = sizeRe.match(dict);
    const auto root = rootRe.match(dict);
    const auto start = startRe.match(dict);
    if (!size.hasMatch() || !root.hasMatch() || !start.hasMatch())
        return {};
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
    const int offset = now.offsetFromUtc() / 60;
    info += "/CreationDate (D:" + now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + (offset < 0 ? '-' : '+') +
            QByteArray::number(qAbs(offset) / 60).rightJustified(2, '0') + '\'' +
            QByteArray::number(qAbs(offset) % 60).rightJustified(2, '0') + "') >>";

    QByteArray update = "\n";
    const qint64 objectAt = fileSize + update.size();
    update += number + " 0 obj\n" + info + "\nendobj\n";
    const qint64 xrefAt = fileSize + update.size();
    update += "xref\n" + number + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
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
    QByteArray tail;
    qint64 size = 0;
    QString error;
};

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

struct Job
{
    const PDFGraphics* doc = nullptr;
    QString path;
    std::atomic<double> progress{0};
    std::atomic<bool> stop{false};
    QString error; // empty on success
    bool stopped = false;
};

QString cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("The PDF file \"%1\" could not be written: %2").arg(QFileInfo(path).fileName(), reason);
}

void run(Job& job)
{
    const PDFGraphics& doc = *job.doc;
    SaveFile file(job.path, SaveFile::Access::User);
    if (!file.open(QIODevice::WriteOnly)) {
        job.error = cannotWrite(job.path, file.errorString());
        return;
    }
    Output out;
    out.file = &file;

    const int pages = doc.PageCount();
    qint64 objects = 1;
    for (const auto& page : doc.pages())
        objects += page.size();
    qint64 written = 0;

    const PDFPageGeometry first = doc.pageGeometry(1);
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(writeChunk, &out, first.width, first.height);
    const auto meta = [surface](cairo_pdf_metadata_t key, const QString& value) {
        if (!value.isEmpty())
            cairo_pdf_surface_set_metadata(surface, key, value.toUtf8().constData());
    };
    meta(CAIRO_PDF_METADATA_TITLE, doc.Title);
    meta(CAIRO_PDF_METADATA_AUTHOR, doc.Author);
    meta(CAIRO_PDF_METADATA_SUBJECT, doc.Subject);
    meta(CAIRO_PDF_METADATA_KEYWORDS, doc.Keywords);
    meta(CAIRO_PDF_METADATA_CREATOR, doc.CreatorApp);
    cairo_t* cr = cairo_create(surface);
    for (int number = 1; number <= pages && !job.stop; ++number) {
        const PDFPageGeometry g = doc.pageGeometry(number);
        cairo_pdf_surface_set_size(surface, g.width, g.height);
        cairo_save(cr);
        cairo_translate(cr, g.left, g.top);
        cairo_rectangle(cr, 0, 0, g.width - g.left - g.right, g.height - g.top - g.bottom);
        cairo_clip(cr);
        for (const DrawCall& call : doc.pages().at(number - 1)) {
            for (const Primitive& p : call.primitives)
                drawPrimitive(cr, p);
            job.progress = double(++written) / double(objects);
            if (job.stop)
                break;
        }
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    addOutline(surface, CAIRO_PDF_OUTLINE_ROOT, doc.Outline(), pages);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);

    if (job.stop) {
        job.stopped = true;
        file.cancelWriting();
        return;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        job.error =
            cannotWrite(job.path, out.error.isEmpty() ? QString::fromUtf8(cairo_status_to_string(status)) : out.error);
        file.cancelWriting();
        return;
    }
    const QByteArray update = infoUpdate(doc, out.tail, out.size);
    if (!update.isEmpty() && file.write(update) != update.size()) {
        job.error = cannotWrite(job.path, file.errorString());
        file.cancelWriting();
        return;
    }
    // A full disk may only show when the last buffered bytes go out.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        job.error = cannotWrite(job.path, file.errorString());
        file.cancelWriting();
        return;
    }
    if (!file.commit())
        job.error = cannotWrite(job.path, file.errorString());
}

} // namespace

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
    if (listener && listener->UpdateProgress(0.0))
        return false;

    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QThread* worker = QThread::create([&job] { run(job); });
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        QTimer ticker;
        double shown = 0;
        QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
            const double now = job.progress;
            if (listener && now != shown && now < 1.0) {
                shown = now;
                if (listener->UpdateProgress(now))
                    job.stop = true;
            }
        });
        ticker.start(40);
        worker->start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        worker->wait();
        delete worker;
    } else {
        run(job);
    }

    if (job.stopped)
        return false;
    if (!job.error.isEmpty())
        return fail(job.error);
    if (listener)
        listener->UpdateProgress(1.0);
    return true;
}
