/*
 * Measures, from a picture of the running window, whether its texts and drawn marks stand out
 * enough under the starting palette and under a dark one. The fixture sets the application's
 * palette before the test opens the window and puts the old one back afterwards. The test then
 * switches through four pages, grabs the window on each, collects the rectangles of what is drawn
 * there and passes them to the pixel-counting helper. A second, windowless test checks the colours
 * looked up by brush number against the same dark palette. The palette is shared by the whole
 * process, so both tests must restore it.
 */
#include <QTest>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QStyleFactory>

#include "MainWindowFixture.h"
#include "app/MenuBar_main.h"
#include "controls/SubToolbar.h"
#include "record/PaintCanvas.h"
#include "record/RateArrow.h"
#include "support/KestrinShared.h"

namespace {

// The relative luminance of a colour, as the WCAG contrast ratio counts it.
double luminance(const QColor& c)
{
    // Undoes the sRGB encoding of one channel, given as 0 to 1: a straight line near black, a
    // power curve above it. For example 45/255 = 0.176 gives about 0.026.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // runs from 1 (equal) to 21 (black and white). The dark palette's 238 text on its 45 window
    // gives about 0.905 / 0.076 = 11.9.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The contrast of what is drawn in `rect` of the picture: its background is the colour most of
// the rectangle has, its ink the pixel that stands out most from it.
double drawnContrast(const QImage& image, const QRect& rect)
{
    QHash<QRgb, int> counts;
    // Clipped so that pixels outside the picture are not read. If nothing is left, the loops do
    // not run and the result is 1.0, which fails the caller's 4.5.
    const QRect area = rect.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    // Below any real count, so the first colour visited is always taken; with equal counts the one
    // visited first stays.
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 1.0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        best = qMax(best, contrast(QColor(it.key()), QColor(background)));
    return best;
}

QPalette darkPalette()
{
    // The greys differ from role to role, except for the three text roles, so a colour read back
    // tells which role it came from.
    const QPair<QPalette::ColorRole, QColor> colours[] = {{QPalette::Window, QColor(45, 45, 45)},
                                                          {QPalette::WindowText, QColor(238, 238, 238)},
                                                          {QPalette::Base, QColor(30, 30, 30)},
                                                          {QPalette::AlternateBase, QColor(50, 50, 50)},
                                                          {QPalette::Text, QColor(238, 238, 238)},
                                                          {QPalette::Button, QColor(60, 60, 60)},
                                                          {QPalette::ButtonText, QColor(238, 238, 238)},
                                                          {QPalette::Light, QColor(90, 90, 90)},
                                                          {QPalette::Midlight, QColor(70, 70, 70)},
                                                          {QPalette::Mid, QColor(35, 35, 35)},
                                                          {QPalette::Dark, QColor(25, 25, 25)},
                                                          {QPalette::Shadow, QColor(10, 10, 10)},
                                                          {QPalette::Highlight, QColor(53, 132, 228)},
                                                          {QPalette::HighlightedText, QColor(255, 255, 255)},
                                                          {QPalette::PlaceholderText, QColor(150, 150, 150)}};
    QPalette p;
    // Without a colour group, setColor sets the role for active, inactive and disabled widgets
    // alike.
    for (const auto& [role, colour] : colours)
        p.setColor(role, colour);
    return p;
}

class ThemeContrastTest : public MainWindowFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_palette = QApplication::palette();
        // Compared as a QByteArray, by content; comparing the bare pointers would not do that.
        // "light" changes nothing and runs with the palette already in place.
        if (QByteArray(GetParam()) == "dark")
            QApplication::setPalette(darkPalette());
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        QApplication::setPalette(m_palette);
    }

private:
    QPalette m_palette;
};

} // namespace

// Page titles, question titles, labels, the sliders' scales and the rating arrows, as drawn on
// each page, stand out from their background at least as far as text needs to be read (4.5:1).
TEST_P(ThemeContrastTest, PageTextsStayReadable)
{
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    const struct
    {
        // The index MerPanel must have after the switch, so that a failed switch is not measured
        // as the wrong page.
        int page;
        const char* item; // the View menu item that shows it; none for the notes page
    } pages[] = {{0, "ViewRecord"}, {5, nullptr}, {4, "ViewPlan"}, {3, "ViewIsolate"}};
    for (const auto& p : pages) {
        if (p.item)
            MenuBar_main::instance()->item(QLatin1String(p.item))->trigger();
        else
            window->SubBar_GoToNotes();
        ASSERT_EQ(window->MerPanel->currentIndex(), p.page);
        const QImage shot = window->grab().toImage();
        QWidget* page = window->MerPanel->currentWidget();
        QList<QWidget*> drawn;
        // A label without visible text has no ink: its contrast would be about 1 and fail for no
        // reason.
        for (QLabel* label : page->findChildren<QLabel*>())
            if (!label->text().trimmed().isEmpty())
                drawn.append(label);
        for (PaintCanvas* scale : page->findChildren<PaintCanvas*>())
            drawn.append(scale);
        for (RateArrow* arrow : page->findChildren<RateArrow*>())
            drawn.append(arrow);
        // Names serve the failure messages. The rectangles are in the window's coordinates, as the
        // picture is of the whole window, and are used directly as pixel positions, which fits a
        // device pixel ratio of 1.
        QList<QPair<QString, QRect>> areas;
        // Leaves out widgets hidden within the window, whose place in the picture shows something
        // else, and those under 4 pixels either way.
        for (QWidget* w : drawn)
            if (w->isVisibleTo(window) && w->width() >= 4 && w->height() >= 4)
                areas.append(
                    {w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(),
                     QRect(w->mapTo(window, QPoint(0, 0)), w->size())});
        // The sub-toolbar's captions drawn on its band ("Match", "Template").
        for (const auto& item : window->SubBar->Item)
            if (item->Visible && item->Kind == SubBarItemMac::KindLabel)
                areas.append({item->SegmentView.value(0)->Caption,
                              QRect(window->SubBar->mapTo(window, QPoint(item->Left, item->Top)),
                                    QSize(item->Width, item->Height))});
        int checked = 0;
        for (const auto& [name, rect] : areas) {
            EXPECT_GE(drawnContrast(shot, rect), 4.5) << GetParam() << " page " << p.page << ": " << name.toStdString();
            ++checked;
        }
        // A page where nothing was collected would otherwise pass without a single measurement.
        EXPECT_GT(checked, 0) << "page " << p.page;
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, ThemeContrastTest, ::testing::Values("light", "dark"));

// The theme brushes that the sub-toolbar and the result list draw with come from the palette.
TEST(ThemeBrushTest, BrushesFollowThePalette)
{
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(darkPalette());
    // Not a colour of the dark palette, so getting it back can only mean that the lookup fell
    // through.
    const QColor fallback(1, 2, 3);
    // The expected greys are the dark palette's Base (30), AlternateBase (50), Button (60) and Mid
    // (35). EXPECT, unlike ASSERT, lets the test go on after a mismatch and reach the line that
    // restores the palette.
    EXPECT_EQ(KestrinShared::GetThemeBrushColor(56, fallback), QColor(30, 30, 30));
    EXPECT_EQ(KestrinShared::GetThemeBrushColor(57, fallback), QColor(50, 50, 50));
    EXPECT_EQ(KestrinShared::GetThemeBrushColor(46, fallback), QColor(60, 60, 60));
    EXPECT_EQ(KestrinShared::GetThemeBrushColor(27, fallback), QColor(35, 35, 35));
    EXPECT_EQ(KestrinShared::GetThemeBrushColor(3, fallback), fallback);
    QApplication::setPalette(saved);
}
