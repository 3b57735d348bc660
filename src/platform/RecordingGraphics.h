#pragma once

#include <QList>
#include <memory>
#include <utility>

#include "platform/Graphics.h"

// Text measured by fixed rules, the same on every machine: each character is half the text
// size wide (0.6 of it in bold), a line is the size + 1 high and its baseline lies 0.75 of the
// size below the line's top. Lines wrap at blanks and, for a word wider than the wrap width,
// between characters.
class FixedTextMetrics : public TextMetrics
{
public:
    double width(const QString& text, const TextStyle& style) override;
    double height(const QString& text, double wrapWidth, const TextStyle& style) override;
    double ascent(const TextStyle& style) override;
    double lineHeight(const TextStyle& style) override;
    QStringList lines(const QString& text, double wrapWidth, const TextStyle& style) override;

    static double charWidth(const TextStyle& style);
};

// A drawing context that keeps every call with its arguments, page by page, instead of
// drawing it: the surface of tests, and the base of the in-memory PDF document.
class RecordingGraphics : public Graphics
{
public:
    explicit RecordingGraphics(int width = 612, int height = 792);
    ~RecordingGraphics() override;

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void NextPage() override;

    // The calls of every page so far, the current page last.
    const QList<QList<DrawCall>>& pages() const { return m_pages; }
    int PageCount() const { return int(m_pages.size()); }
    // Every call of every page, in order.
    QList<DrawCall> allCalls() const;

    // Takes the calls of the page being drawn, which goes on empty.
    QList<DrawCall> takeCurrentPage() { return std::exchange(m_pages.last(), {}); }

    // Replaces the way text is measured (fixed rules by default).
    void setTextMetrics(std::unique_ptr<TextMetrics> metrics);

protected:
    void paint(const DrawCall& call) override;
    TextMetrics& metrics() override { return *m_metrics; }
    void setSize(int width, int height);

private:
    int m_width;
    int m_height;
    QList<QList<DrawCall>> m_pages;
    std::unique_ptr<TextMetrics> m_metrics;
};

// Greedy word wrap by a width function: paragraphs at LF, lines at blanks, and a word wider
// than the wrap width broken between characters (never inside one).
QStringList wrapTextLines(const QString& text, double wrapWidth, const std::function<double(const QString&)>& width);
