// The column-width text of a grid's list: its weights laid out in pixels, and written back when
// the user drags a border, then kept in the fields' Width properties for every later day.
#include "GridFixture.h"

#include "controls/Drawing.h"
#include "modules/ModColumnWidths.h"

#include <QHeaderView>

namespace {

using namespace ModColumnWidths;

QString geometryOf(const QString& text, int listWidth, int column)
{
    int left = -1;
    int width = -1;
    if (!Geometry(Parse(text), listWidth, column, left, width))
        return QStringLiteral("none");
    return QStringLiteral("%1+%2").arg(left).arg(width);
}

TEST(ModColumnWidthsTest, WeightsShareWhatThePixelColumnsLeave)
{
    struct Case
    {
        const char* text;
        int listWidth;
        int column;
        const char* geometry; // left+width
    } cases[] = {
        {"24,1*,1*,2*", 500, 1, "24+119"},
        {"24,1*,1*,2*", 500, 2, "143+119"},
        {"24,1*,1*,2*", 500, 3, "262+238"},
        {"24,1*,1*,2*", 500, 0, "0+24"},
        {"24, 2.5* ,1*", 374, 1, "24+250"}, // blanks and fractions
        {"24,1.56*,0.44*", 224, 2, "180+44"},
        {"24,80,1*", 304, 2, "104+200"}, // a pixel column among the weights
        {"24,", 300, 1, "24+0"},         // no weight at all
        {"24,1*", 300, 2, "none"},
        {"", 300, 1, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometryOf(c.text, c.listWidth, c.column), c.geometry) << c.text << " column " << c.column;
    // The sections reach from one left edge to the next, the last to the list's right edge.
    EXPECT_EQ(SectionSizes(Parse("24,1*,1*,1*"), 500), QList<int>({24, 158, 159, 159}));
    EXPECT_EQ(SectionSizes(Parse("24,1*,1*,2*"), 500), QList<int>({24, 119, 119, 238}));
}

TEST(ModColumnWidthsTest, ADraggedBorderIsWrittenBackAsWeights)
{
    struct Case
    {
        const char* text;
        int column;
        int pixels;
        const char* after;
    } cases[] = {
        // 476 pixels of weights: the dragged column and its right-hand neighbour share theirs.
        {"24,1*,1*,2*", 1, 178, "24,1.5*,0.5*,2*"},
        {"24,1*,1*,2*", 2, 60, "24,1*,0.5*,2.5*"},
        // The last column shares with the one before it.
        {"24,1*,1*,2*", 3, 119, "24,1*,2*,1*"},
        // Never narrower than a border can be grabbed.
        {"24,1*,1*,2*", 1, 500, "24,1.93*,0.07*,2*"},
        {"24,1*,1*,2*", 1, 0, "24,0.07*,1.93*,2*"},
        // A pixel column takes its new width; the icon column too (the grid puts it back).
        {"24,1*,1*,2*", 0, 40, "40,1*,1*,2*"},
        // A single weighted column always fills the room.
        {"24,1*", 1, 100, "24,1*"},
        {"24,1*,1*", 7, 100, "24,1*,1*"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dragged(c.text, 500, c.column, c.pixels), c.after) << c.text << " column " << c.column;
    // Read back, the written weights give the dragged widths.
    EXPECT_EQ(geometryOf("24,1.5*,0.5*,2*", 500, 1), "24+178");
}

class GridColumnsTest : public GridTest
{
};

using GridDriving::dragBorder;

TEST_F(GridColumnsTest, ADraggedBorderIsStoredPerFieldAndTheIconColumnSnapsBack)
{
    const qint32 module = addModule("Walk", {{"Where"}, {"Steps"}, {"With", ModField::CheckBox, "", "2*"}});
    const QList<qint32> fields = fieldIds(module);
    writeRows(module, "2024-05-01", {{"park", "4000", "0"}});
    ModulesListBox* grid = openGrid(module, "2024-05-01", 524);
    EXPECT_EQ(grid->ContentList->ColumnWidths(), "24,1*,1*,2*");
    EXPECT_EQ(grid->CurrentColumnWidths(), "24,1*,1*,2*");
    QHeaderView* heading = grid->ContentList->horizontalHeader();
    EXPECT_EQ(heading->sectionSize(1), 125);
    EXPECT_EQ(heading->sectionSize(3), 250);

    // The first field's border 50 pixels to the right: the second gives them up.
    dragBorder(heading, 1, 50);
    EXPECT_EQ(grid->ContentList->ColumnWidths(), "24,1.4*,0.6*,2*");
    EXPECT_EQ(heading->sectionSize(1), 175);
    EXPECT_EQ(heading->sectionSize(2), 75);
    // Taken over at the next move of the pointer over the list: each field keeps its weight.
    QTest::mouseMove(grid->ContentList->viewport(), QPoint(300, 10));
    EXPECT_EQ(grid->CurrentColumnWidths(), "24,1.4*,0.6*,2*");
    EXPECT_EQ(property(fields.at(0), "Width"), "1.4*");
    EXPECT_EQ(property(fields.at(1), "Width"), "0.6*");
    EXPECT_EQ(property(fields.at(2), "Width"), "2*");
    // The check box follows its column.
    const QCheckBox* box = GridDriving::checkBox(grid, 0, 3);
    ASSERT_TRUE(box);
    qint32 width = 0;
    const qint32 left = grid->GetColumnLeftWidth(3, width);
    EXPECT_EQ(box->mapTo(grid, QPoint(0, 0)).x(), left + 2 + (width - box->width()) / 2);

    // The icon column dragged wider goes back to 24 pixels when the pointer leaves the list.
    dragBorder(heading, 0, 16);
    EXPECT_EQ(grid->ContentList->ColumnWidths().section(',', 0, 0), "40");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid->ContentList->viewport(), &leave);
    EXPECT_EQ(grid->ContentList->ColumnWidths(), "24,1.4*,0.6*,2*");
    EXPECT_EQ(heading->sectionSize(0), 24);

    // Another day's grid of the module opens with the same proportions.
    ModulesListBox* later = openGrid(module, "2024-05-09", 524);
    EXPECT_EQ(later->ContentList->ColumnWidths(), "24,1.4*,0.6*,2*");
}

TEST_F(GridColumnsTest, AModuleWithoutFieldsStoresNoWidth)
{
    const qint32 module = addModule("Empty", {});
    ModulesListBox* grid = openGrid(module, "2024-05-01");
    EXPECT_EQ(grid->ContentList->ColumnWidths(), "24,");
    EXPECT_EQ(grid->ContentList->ColumnCount(), 1);
    EXPECT_FALSE(grid->ContentList->isEnabled());
    const QString before = moduleTables();
    grid->ContentList->SetColumnWidths("30,");
    grid->ColumnWidthChanged();
    EXPECT_EQ(grid->ContentList->ColumnWidths(), "24,");
    EXPECT_EQ(moduleTables(), before);
}

// A list value keeps clear of the arrow at the cell's right; in a column too narrow to keep the
// same room free on the left as well it still shows, cut short where need be, never blank.
TEST_F(GridColumnsTest, AListValueShowsBesideItsArrowInANarrowColumn)
{
    const qint32 module =
        addModule("Mood", {{"Note", ModField::Text, "", "6*"}, {"Level", ModField::List, "", "0.5*"}});
    setProperty(fieldIds(module).at(1), "Options", "High\nLow");
    writeRows(module, "2024-05-01", {{"", "High"}});
    ModulesListBox* grid = openGrid(module, "2024-05-01", 524);
    const QRect cell = grid->ContentList->visualRect(grid->ContentList->model()->index(0, 2));
    ASSERT_LT(cell.width(), 40);
    const int arrowLeft = cell.right() + 1 - Drawing::picture(QStringLiteral("ModuleListUpDownArrow.png")).width() - 5;
    const QImage shot = grid->ContentList->viewport()->grab().toImage();
    int ink = 0;
    for (int x = cell.left(); x < arrowLeft; ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            ink += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 0);
}

} // namespace
