// Editing a grid as the user does, through real clicks and keys: text cells in place, the
// options of a list cell, check boxes, dates, the icons that add and remove rows, rows dragged
// into another order, and the header's triangle and "Custom..." button.
#include "GridFixture.h"
#include "ScopedTimeZone.h"

#include "controls/DateTimeBox.h"
#include "modules/DateTimeInputDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Counts the paints a widget gets.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

class GridEditorsTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        QList<FieldSpec> fields{{"Note", ModField::Text, "", "1*", "0", false, false, "note"},
                                {"Weight", ModField::Text, "kg", "1*", "0", false, false, "weight"},
                                {"Mood", ModField::List, "", "1*", "0", false, false, "mood"},
                                {"Done", ModField::CheckBox, "", "1*", "0", false, false, "done"},
                                {"When", ModField::DateTime, "", "1*", "1", false, false, "when"},
                                {"Fixed", ModField::Text, "", "1*", "0", false, true, "fixed"},
                                {"Act", ModField::Text, "", "1*", "0", true, false, "act"}};
        module = addModule("Log", fields);
        f = fieldIds(module);
        for (int i : {0, 1, 3})
            setProperty(f.at(i), "IsUseLast", "0");
        setProperty(f.at(2), "Options", "calm\rhappy\ntired");
        writeRows(module, "2024-05-01", {{"a", "70", "calm", "1", "", "x"}, {"b", "71", "", "0", "", "y"}});
        grid = openGrid(module, "2024-05-01", 840);
    }
    QWidget* viewport() const { return grid->ContentList->viewport(); }
    QLineEdit* editor() const { return qobject_cast<QLineEdit*>(grid->ContentList->ActiveEditor()); }
    void doubleClickCell(int row, int column) { doubleClick(viewport(), GridDriving::cellCentre(grid, row, column)); }
    // A press and a release in the list, each at a cell's middle.
    void pressRelease(int pressRow, int releaseRow, int column)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, GridDriving::cellCentre(grid, pressRow, column));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, GridDriving::cellCentre(grid, releaseRow, column));
    }

    qint32 module = 0;
    QList<qint32> f;
    ModulesListBox* grid = nullptr;
};

TEST_F(GridEditorsTest, TextCellsAreEditedInPlaceWithoutTheirUnit)
{
    doubleClickCell(0, 2);
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->text(), "70");
    EXPECT_EQ(editor()->selectedText(), "70");
    QTest::keyClicks(editor(), "72");
    QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents(); // the editor hands its text over from the event loop
    EXPECT_EQ(grid->ContentList->Cell(0, 2), "72 kg");
    EXPECT_EQ(property(f.at(1), "LastValue"), "72");
    EXPECT_TRUE(grid->IsNeedSave());

    // Escape keeps the text and gives the unit back, and remembers nothing.
    doubleClickCell(1, 2);
    ASSERT_TRUE(editor());
    QTest::keyClicks(editor(), "99");
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_EQ(grid->ContentList->Cell(1, 2), "71 kg");
    EXPECT_EQ(property(f.at(1), "LastValue"), "72");

    // Tab ends the edit and opens the next editable text cell: list, check box, date, not
    // editable and button cells are passed, then the next row; after the last, no editor.
    doubleClickCell(0, 1);
    ASSERT_TRUE(editor());
    QTest::keyClicks(editor(), "c");
    QTest::keyClick(editor(), Qt::Key_Tab);
    EXPECT_EQ(grid->ContentList->Cell(0, 1), "c");
    EXPECT_EQ(property(f.at(0), "LastValue"), "c");
    ASSERT_TRUE(editor()); // Weight of row 0
    EXPECT_EQ(editor()->text(), "72");
    QTest::keyClick(editor(), Qt::Key_Tab); // Note of row 1
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->text(), "b");
    QTest::keyClick(editor(), Qt::Key_Tab); // Weight of row 1
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->text(), "71");
    QTest::keyClick(editor(), Qt::Key_Tab); // past the last row: no editor
    EXPECT_FALSE(editor());
    EXPECT_EQ(grid->ContentList->Cell(1, 2), "71 kg");

    // A field that cannot be edited says so, also on the entry row; a click on the entry row
    // selects nothing.
    doubleClickCell(0, 6);
    doubleClickCell(2, 6);
    EXPECT_EQ(messages(), QStringList({"The field is not editable.", "The field is not editable."}));
    EXPECT_FALSE(editor());
    const int selected = grid->ContentList->ListIndex();
    GridDriving::clickCell(grid, 2, 1);
    EXPECT_EQ(grid->ContentList->ListIndex(), selected);
    GridDriving::clickCell(grid, 1, 1);
    EXPECT_EQ(grid->ContentList->ListIndex(), 1);
    // The keyboard cannot put the selection on the entry row either.
    QTest::keyClick(grid->ContentList, Qt::Key_Down);
    EXPECT_EQ(grid->ContentList->ListIndex(), 1);
}

TEST_F(GridEditorsTest, AKeyInALongTextCellRepaintsTheEditorAlone)
{
    // Under the editor the list would paint, and measure, the cell's whole stored text anew
    // at every key.
    const qint32 notes = addModule("Notes", {{"Text"}});
    const QString longText(8000, QChar('w'));
    writeRows(notes, "2024-05-01", {{longText}});
    grid = openGrid(notes, "2024-05-01", 600);
    doubleClickCell(0, 1);
    ASSERT_TRUE(editor());
    QTest::keyClick(editor(), Qt::Key_End);
    QApplication::processEvents();
    PaintCount list(viewport());
    PaintCount typed(editor());
    for (int i = 0; i < 10; ++i) {
        const int before = typed.paints;
        QTest::keyClick(editor(), Qt::Key_A);
        QTRY_VERIFY(typed.paints > before);
    }
    EXPECT_EQ(list.paints, 0);
    QTest::keyClick(editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid->ContentList->Cell(0, 1), longText + QString(10, QChar('a')));
}

TEST_F(GridEditorsTest, ListCheckBoxAndDateCellsHaveTheirOwnEditors)
{
    // The arrow at the right end of a list cell pops up its options, the cell's value ticked.
    const QRect cell = grid->ContentList->visualRect(grid->ContentList->model()->index(0, 3));
    const QPoint arrow(cell.right() - 5 - 3, cell.center().y());
    dialogs.add(QStringLiteral("tired"));
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, arrow);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.last().kind, "popup-menu");
    EXPECT_EQ(dialogs.shown.last().buttons, QStringList({"calm", "happy", "tired"}));
    EXPECT_EQ(dialogs.shown.last().message, "calm");
    EXPECT_EQ(grid->ContentList->Cell(0, 3), "tired");
    // Dismissed, it changes nothing; a click elsewhere in the cell, or a double click, opens
    // nothing.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, arrow);
    EXPECT_EQ(grid->ContentList->Cell(0, 3), "tired");
    const int popups = int(dialogs.shown.size());
    GridDriving::clickCell(grid, 1, 3);
    doubleClickCell(1, 3);
    EXPECT_EQ(int(dialogs.shown.size()), popups);

    // A click on a check box is the user's edit: the field remembers it.
    GridDriving::clickBox(grid, 1, 4);
    EXPECT_EQ(GridDriving::cells(grid).value(1).section('|', 3, 3), "[ ]");
    EXPECT_EQ(property(f.at(3), "LastValue"), "1");
    EXPECT_TRUE(grid->IsNeedSave());

    // A date cell opens the date and time dialog on the main window: the one with "Set to Now",
    // whose right button reads "OK". OK writes the chosen day, Cancel nothing.
    const Date chosen(2024, 4, 30, 0, 0);
    dialogs.add(QVariant::fromValue(DateTimeInputDialog::Driver([&](DateTimeInputDialog* d) {
        d->show();
        EXPECT_EQ(d->PushButton1->text(), "Set to Now");
        EXPECT_EQ(d->OKButton->text(), "Cancel");
        EXPECT_EQ(d->CancelButton->text(), "OK");
        EXPECT_TRUE(d->CancelButton->isDefault());
        EXPECT_FALSE(d->DateTimeSetter->PpmHour->isEnabled()); // a date-only field
        d->DateTimeSetter->setDate(chosen);
        QTest::mouseClick(d->CancelButton, Qt::LeftButton);
    })));
    doubleClickCell(0, 5);
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.last().kind, "DateTimeInputDialog");
    EXPECT_EQ(dialogs.shown.last().title, "Input Module Name");
    EXPECT_EQ(grid->ContentList->Cell(0, 5), chosen.ShortDate());
    ASSERT_TRUE(grid->ContentList->CellTag(0, 5));
    const QString stored = grid->ContentList->CellTag(0, 5)->CurrentValue;
    std::optional<Date> storedMoment;
    ASSERT_TRUE(ModulesListBox::ParseISODateTime(stored, storedMoment)) << stored.toStdString();
    EXPECT_EQ(*storedMoment, chosen);
    dialogs.add(QVariant::fromValue(DateTimeInputDialog::Driver([](DateTimeInputDialog* d) {
        d->show();
        QTest::mouseClick(d->PushButton1, Qt::LeftButton); // "Set to Now", then Cancel
        QTest::mouseClick(d->OKButton, Qt::LeftButton);
    })));
    doubleClickCell(0, 5);
    EXPECT_EQ(grid->ContentList->Cell(0, 5), chosen.ShortDate());
    EXPECT_EQ(grid->ContentList->CellTag(0, 5)->CurrentValue, stored);
    // The entry row has no date to edit.
    const int shown = int(dialogs.shown.size());
    doubleClickCell(2, 5);
    EXPECT_EQ(int(dialogs.shown.size()), shown);
}

// A date cell shows, and its dialog edits, the local clock of the stored moment, in a zone of
// half hours and across a change of the clock alike; what OK stores is the moment chosen.
TEST_F(GridEditorsTest, ADateCellIsShownAndEditedOnTheLocalClock)
{
    setProperty(f.at(4), "DateContent", "2");
    const struct
    {
        const char* zone;
        const char* stored;
        const char* shown;
        const char* kept;    // OK with the dialog as it opened
        const char* quarter; // OK with the minutes set to 15
    } cases[] = {
        // 02:30 UTC, 8:00 in India.
        {"Asia/Kolkata", "2024-01-15T03:30:00+01:00", "1/15/24 8:00 AM", "2024-01-15T07:30:00+05:00",
         "2024-01-15T07:45:00+05:00"},
        // A summer moment written in winter time, in the summer.
        {"Europe/Berlin", "2024-07-15T09:00:00+01:00", "7/15/24 10:00 AM", "2024-07-15T10:00:00+02:00",
         "2024-07-15T10:15:00+02:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        const ScopedTimeZone zone(c.zone);
        writeRows(module, "2024-05-01", {{"a", "", "", "1", c.stored}});
        grid = openGrid(module, "2024-05-01", 840);
        EXPECT_EQ(grid->ContentList->Cell(0, 5), c.shown);

        QString opened;
        dialogs.add(QVariant::fromValue(DateTimeInputDialog::Driver([&](DateTimeInputDialog* d) {
            d->show();
            opened = d->DateTimeSetter->Date().ShortDate() + ' ' + d->DateTimeSetter->Date().ShortTime();
            QTest::keyClick(d, Qt::Key_Return);
        })));
        doubleClickCell(0, 5);
        EXPECT_EQ(opened, c.shown);
        EXPECT_EQ(grid->ContentList->Cell(0, 5), c.shown);
        EXPECT_EQ(grid->ContentList->CellTag(0, 5)->CurrentValue, c.kept);

        dialogs.add(QVariant::fromValue(DateTimeInputDialog::Driver([](DateTimeInputDialog* d) {
            d->show();
            d->DateTimeSetter->PpmMinute->setCurrentIndex(15);
            QTest::keyClick(d, Qt::Key_Return);
        })));
        doubleClickCell(0, 5);
        const QString quarter = QString(c.shown).replace(":00 ", ":15 ");
        EXPECT_EQ(grid->ContentList->Cell(0, 5), quarter);
        ASSERT_TRUE(grid->SaveRecords());
        grid = openGrid(module, "2024-05-01", 840);
        EXPECT_EQ(grid->ContentList->Cell(0, 5), quarter);
        EXPECT_EQ(grid->ContentList->CellTag(0, 5)->CurrentValue, c.quarter);
    }
}

TEST_F(GridEditorsTest, TheIconColumnAddsAndRemovesRows)
{
    const QList<qint32> ids{grid->ContentList->RowTag(0)->ID, grid->ContentList->RowTag(1)->ID};
    // Press and release on different rows: nothing.
    pressRelease(0, 1, 0);
    EXPECT_EQ(grid->ContentList->ListCount(), 3);
    // The entry row's icon adds a row, a row's icon removes it at once.
    const int height = grid->height();
    pressRelease(2, 2, 0);
    EXPECT_EQ(grid->ContentList->ListCount(), 4);
    EXPECT_EQ(grid->height(), height + grid->RowHeight());
    pressRelease(2, 2, 0); // the row just added: it leaves no trace
    pressRelease(0, 0, 0);
    EXPECT_EQ(grid->ContentList->ListCount(), 2);
    EXPECT_EQ(grid->ContentList->RowTag(0)->ID, ids.at(1));
    EXPECT_EQ(grid->height(), height - grid->RowHeight());
    EXPECT_FALSE(grid->IsNeedSave());
    EXPECT_TRUE(grid->IsChanged());
    ASSERT_TRUE(grid->SaveRecords());
    EXPECT_EQ(records("2024-05-01"), QStringList{QString("%1|%2|-1|1|1").arg(ids.at(1)).arg(module)});
    EXPECT_FALSE(grid->IsChanged());
}

TEST_F(GridEditorsTest, RowsAreDraggedIntoAnotherOrderButNeverBelowTheEntryRow)
{
    auto drag = [this](int row, int toY) {
        const QPoint from = GridDriving::cellCentre(grid, row, 1);
        QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
        for (int y : {from.y() + 6, toY}) {
            QMouseEvent move(QEvent::MouseMove, QPoint(from.x(), y), viewport()->mapToGlobal(QPoint(from.x(), y)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport(), &move);
        }
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, QPoint(from.x(), toY));
    };
    const int r = grid->RowHeight();
    // Below the entry row: refused.
    drag(0, 3 * r - 2);
    EXPECT_EQ(GridDriving::cells(grid).value(0).section('|', 0, 0), "a");
    EXPECT_FALSE(grid->IsNeedSave());
    // Between the last row and the entry row: the row moves there, with its check box.
    drag(0, 2 * r - 2);
    EXPECT_EQ(GridDriving::cells(grid).value(0).section('|', 0, 0), "b");
    EXPECT_EQ(GridDriving::cells(grid).value(1).section('|', 0, 3), "a|70 kg|calm|[ ]");
    const QCheckBox* box = GridDriving::checkBox(grid, 1, 4);
    EXPECT_EQ(box->mapTo(grid, QPoint(0, 0)).y(), grid->GetRowTop(1) + (r - box->height()) / 2 - 1);
    EXPECT_TRUE(grid->IsNeedSave());
    ASSERT_TRUE(grid->SaveRecords());
    EXPECT_EQ(rows("SELECT group_concat(mvalue_value, ',') FROM modrecord, modrecordvalue WHERE mvalue_record_id = "
                   "mrecord_id GROUP BY mrecord_id ORDER BY mrecord_order"),
              QStringList({"b,71,,0,", "a,70,calm,1,"}));
}

TEST_F(GridEditorsTest, TheHeaderCollapsesTheGridAndOpensTheEditor)
{
    const int expanded = grid->height();
    const QPoint triangle(10, 12);
    QTest::mouseClick(grid, Qt::LeftButton, {}, triangle);
    EXPECT_TRUE(grid->Collapsed());
    EXPECT_EQ(grid->height(), 24);
    EXPECT_FALSE(grid->ContentList->isVisible());
    EXPECT_EQ(value("SELECT mprop_value FROM modprop WHERE mprop_type = 0 AND mprop_name = 'Collapsed'"), "0");
    // The next opening of the module's grid is collapsed too.
    grid = openGrid(module, "2024-05-02", 840);
    EXPECT_TRUE(grid->Collapsed());
    EXPECT_EQ(grid->height(), 24);
    QTest::mouseClick(grid, Qt::LeftButton, {}, triangle);
    EXPECT_FALSE(grid->Collapsed());
    EXPECT_EQ(grid->height(), expanded - 2 * grid->RowHeight());
    EXPECT_EQ(value("SELECT mprop_value FROM modprop WHERE mprop_type = 0 AND mprop_name = 'Collapsed'"), "1");
    // Left of the triangle: nothing.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(6, 12));
    EXPECT_FALSE(grid->Collapsed());

    // "Custom...": pressed inside and released outside opens nothing; inside, the editor on
    // this module.
    const int w = grid->width();
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(w - 60, 12));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(w - 140, 12));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(w - 60, 12));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown.last().kind, "Window_modules");
    EXPECT_EQ(ModData::ModCustomID, module);
}

} // namespace
