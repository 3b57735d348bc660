#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "platform/PDFContent.h"
#include "platform/RecordingGraphics.h"

// One entry of a PDF document's outline: a title that opens a page (numbered from 1), with
// entries of its own.
class PDFDocumentOutlineNode
{
public:
    explicit PDFDocumentOutlineNode(const QString& title = QString(), int targetPage = 0)
        : Title(title), TargetPage(targetPage)
    {
    }
    QString Title;
    int TargetPage = 0;

    void Append(std::shared_ptr<PDFDocumentOutlineNode> child);
    int Count() const { return int(m_children.size()); }
    std::shared_ptr<PDFDocumentOutlineNode> Child(int index) const { return m_children.at(index); }

private:
    QList<std::shared_ptr<PDFDocumentOutlineNode>> m_children;
};

// The size and margins of one page, in points.
struct PDFPageGeometry
{
    double width = 612;
    double height = 792;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// A PDF document that is also its own drawing surface, built page by page in memory and
// written by PDFDocumentWriter. Pages have the size given (points); (0, 0) is the top-left
// corner of the area inside the margins, which clips what is drawn. Every page that NextPage
// adds has the size and margins of the page before it. A new document draws in black with
// text size 12, pen width 1, no bold, italic, underline or strike-through, and the default
// face; measures are whole points.
class PDFGraphics : public RecordingGraphics
{
public:
    PDFGraphics(double width, double height);
    ~PDFGraphics() override;

    double MarginBottom = 0;
    double MarginLeft = 0;
    double MarginRight = 0;
    double MarginTop = 0;

    // Document information.
    QString Author;
    QString Title;
    QString CreatorApp;
    QString ProducerApp;
    QString Subject;
    QString Keywords;

    int VisibleWidth() const;
    int VisibleHeight() const;
    int Width() const override { return VisibleWidth(); }
    int Height() const override { return VisibleHeight(); }
    // Throws PDFDocumentGivenUp once the program is asked to end with nobody there.
    void NextPage() override;
    // The number of the page being drawn, from 1.
    int CurrentPage() const { return PageCount(); }
    // From now on every finished page goes to `sink` at NextPage and leaves the document, which
    // keeps its geometry alone (see PDFPageStream); an empty sink keeps the pages again.
    using PageSink = std::function<void(QList<DrawCall>&& calls, const PDFPageGeometry& geometry)>;
    void setPageSink(PageSink sink) { m_sink = std::move(sink); }
    // The top level of the document's outline.
    PDFDocumentOutlineNode& Outline() { return m_outline; }
    const PDFDocumentOutlineNode& Outline() const { return m_outline; }
    // The size and margins of a page (numbered from 1).
    PDFPageGeometry pageGeometry(int number) const;

    using Graphics::DrawObject;
    using Graphics::DrawPicture;
    // A content object of the PDF kind.
    void DrawObject(const PDFPageContentObject& object);
    // The image at its own size in points.
    void DrawPicture(const PDFImage& image, double x, double y);
    // The styled text as a block whose top-left corner is (left, top), wrapped at width.
    void DrawStyledText(const StyledText& text, double left, double top, double width);

protected:
    double reported(double value) const override;

private:
    QList<PDFPageGeometry> m_finished; // pages before the current one
    PDFDocumentOutlineNode m_outline;
    PageSink m_sink;
    double m_width;
    double m_height;
};
