#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVariant>
#include <QVector>

class Object2D;

// The look of a run of text.
struct TextStyle
{
    QString font;  // the family as the caller named it; empty: the default face
    double size = 12;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeThrough = false;
    QColor color = Qt::black;
};

// A style of the given font settings.
TextStyle makeTextStyle(const QString& font, double size, bool bold, bool italic, bool underline, const QColor& color);

struct TextRun
{
    QString text;
    TextStyle style;
};

// One thing to put on a page, in page units (points, y downwards), ready for a renderer.
struct Primitive
{
    enum class Kind { Path, Text, Image };
    Kind kind = Kind::Path;

    // Path: filled first, then stroked.
    QPainterPath path;
    bool fill = false;
    QColor fillColor;
    bool stroke = false;
    QColor strokeColor;
    double strokeWidth = 1;

    // Text: the runs laid out from `origin` (the left end of the first baseline, or the top-left
    // corner of the block when `fromTop`), wrapped at `wrapWidth` (0: each line as it comes),
    // then mapped through `transform`.
    QList<TextRun> runs;
    QPointF origin;
    bool fromTop = false;
    bool centred = false;  // origin is the middle of the first line, not its left end
    double wrapWidth = 0;
    QTransform transform;

    // Image: the `source` part of the image drawn into `target`.
    QImage image;
    QRectF target;
    QRectF source;
};

// One drawing call as the caller made it, with what it puts on the page.
struct DrawCall
{
    QString call;        // "DrawLine", "DrawString", "FillRect", …
    QVariantList args;   // the arguments as given
    QColor color;        // ForeColor at the time of the call
    double penWidth = 0; // PenWidth at the time of the call
    TextStyle text;      // the text settings at the time of the call
    QList<Primitive> primitives;
};

// How a surface measures text. Heights and widths are in page units.
class TextMetrics
{
public:
    virtual ~TextMetrics() = default;
    // Width of the text on one line (line ends still break it; the widest line counts).
    virtual double width(const QString& text, const TextStyle& style) = 0;
    // Height of the text wrapped at wrapWidth (0: no wrapping); 0 for empty text.
    virtual double height(const QString& text, double wrapWidth, const TextStyle& style) = 0;
    virtual double ascent(const TextStyle& style) = 0;
    // The height of one line.
    virtual double lineHeight(const TextStyle& style) = 0;
    // The lines the text falls into when wrapped at wrapWidth (0: only at line ends).
    virtual QStringList lines(const QString& text, double wrapWidth, const TextStyle& style) = 0;
};

// The drawing context of a page or picture: text and pen settings, drawing operations and
// text measures, in the page's units (points on paper and PDF pages, pixels of a picture at
// 72 per inch), x to the right and y downwards from the top-left corner of the drawable area.
// Positions of text are the left end of its first baseline.
class Graphics
{
public:
    virtual ~Graphics();

    // Settings for what is drawn and measured next.
    QColor ForeColor = Qt::black;
    QString TextFont;
    double TextSize = 12;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeThrough = false;
    double PenWidth = 1;
    double PenHeight = 1;

    // The drawable size of the current page.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Ends the current page and starts a new, empty one of the same size.
    virtual void NextPage() = 0;

    void ClearRect(double x, double y, double width, double height);
    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawRect(double x, double y, double width, double height);
    void FillRect(double x, double y, double width, double height);
    void DrawOval(double x, double y, double width, double height);
    void FillOval(double x, double y, double width, double height);
    void DrawRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight);
    void FillRoundRect(double x, double y, double width, double height, double arcWidth, double arcHeight);
    // Points as x, y pairs from index 0; a closed polygon through them.
    void DrawPolygon(const QVector<double>& points);
    void FillPolygon(const QVector<double>& points);
    // The text in the current settings with its first baseline at y, wrapped at wrapWidth
    // (0: on one line). CR, LF and CR LF each end a line. Condensing is not supported.
    void DrawString(const QString& text, double x, double y, double wrapWidth = 0, bool condense = false);
    // The source rectangle of the image drawn into the target rectangle; -10000 (the value
    // for "not given") for a size takes the image's own.
    void DrawPicture(const QImage& image, double x, double y, double width = -10000, double height = -10000,
                     double sourceX = 0, double sourceY = 0, double sourceWidth = -10000,
                     double sourceHeight = -10000);
    // A vector shape (or a group of them) moved by x and y.
    void DrawObject(const Object2D& shape, double x, double y);
    // The desktop's caution, note and stop icons as 32 x 32 pictures.
    void DrawCautionIcon(double x, double y);
    void DrawNoteIcon(double x, double y);
    void DrawStopIcon(double x, double y);

    double StringWidth(const QString& text);
    double StringHeight(const QString& text, double wrapWidth);
    double TextAscent();
    double TextHeight();
    // The lines that DrawString would draw for the text at that wrap width.
    QStringList WrappedLines(const QString& text, double wrapWidth);

    // The text settings as a style.
    TextStyle currentTextStyle() const;

protected:
    // Puts a call on the current page.
    virtual void paint(const DrawCall& call) = 0;
    virtual TextMetrics& metrics() = 0;
    // A measure as this surface reports it (PDF pages report whole points).
    virtual double reported(double value) const { return value; }

    DrawCall makeCall(const QString& name, const QVariantList& args) const;
    void drawPath(const QString& name, const QVariantList& args, const QPainterPath& path, bool fill);
    void drawIcon(const QString& name, int standardIcon, double x, double y);
};

// CR LF and CR become LF.
QString normalizeLineEnds(const QString& text);

// The text cut into user-perceived characters (a letter with its accents, an emoji).
QStringList graphemes(const QString& text);
