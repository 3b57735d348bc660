/*
 * Drives the dialog that edits the titles of the core measures and checks what a save or a cancel
 * leaves in the titles' row, in the past days of Merdate, in memory and on the record page. A test
 * queues a driver function, which acts in the dialog as the user, and behind it the answers to the
 * questions the dialog will ask. One click on the title bar then runs the whole exchange, so the
 * checks after it see the state once the dialog is done. Later tests make a write or a read fail
 * and expect titles and days to stay as they were.
 */
#include "DiskReadErrorVfs.h"
#include "ReadFault.h"
#include "RecordFixture.h"

#include "controls/ClickableSlider.h"
#include "controls/CoreDateTitleBack.h"
#include "controls/OKCancelControl.h"
#include "database/MerCoreDefine.h"
#include "record/Window_core.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <optional>

namespace {

// The two stored days differ only in intFelt (6 and 7), so a wrongly cleared or mixed up day shows
// in the comparison.
class Window_coreTest : public RecordTest
{
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        addDay("2009-05-01", 6);
        addDay("2009-05-02", 7);
        // No WHERE: both days get the same values here, while intFelt keeps the 6 and 7 given to
        // addDay().
        exec({"UPDATE Merdate SET IntThingsWent = 4, IntSleepQuality = 5, IntSleepHours = 8, IntExercise = 30, "
              "intmedications = 1"});
        // Opened only after the days are written, so the window starts on a diary that already
        // holds them.
        open();
        window->show();
    }
    // Opens the dialog through the core data title bar's "Custom..." button.
    // `answers` answer the questions that the dialog asks.
    void customise(const std::function<void(Window_core*)>& drive, const QVariantList& answers = {})
    {
        // The queue is filled before the click and in the order of use: the driver for the dialog
        // itself, then the replies to its questions.
        dialogs.add(QVariant::fromValue(Window_core::Driver(drive)));
        for (const QVariant& answer : answers)
            dialogs.add(answer);
        // The button is found by its distance from the right edge, 60 pixels in, so the click
        // follows the width of the bar.
        QTest::mouseClick(window->CoreGroupTitle, Qt::LeftButton, {}, QPoint(window->CoreGroupTitle->width() - 60, 12));
    }
    static void save(Window_core* w) { QTest::mouseClick(w->OKCancelButton->rightButton(), Qt::LeftButton); }
    static void retitle(Window_core* w, int field, const QString& text)
    {
        // Selecting the old text first makes the typed text replace it; without this the keys
        // would add to the title.
        w->TextField(field)->selectAll();
        QTest::keyClicks(w->TextField(field), text);
    }
    QStringList days()
    {
        // One string per day, the columns joined by "|" in date order. Whole rows are compared, so
        // a clearing that hits a wrong column is noticed as well as one that misses the right one.
        return rows("SELECT intFelt, IntThingsWent, IntSleepQuality, IntSleepHours, IntExercise, intmedications FROM "
                    "Merdate ORDER BY DatMerrowin");
    }
    // A column name cannot be bound as a value, so it is put into the SQL text; pass only names of
    // MerCoreDefine's columns.
    QString storedTitle(const char* property) { return value(QString("SELECT %1 FROM MerCoreDefine").arg(property)); }

    // In the column order of days(): mood, things went, sleep quality, sleep hours, exercise,
    // medications. The 8 written for the hours reads back as 8.0.
    const QStringList untouched{"6|4|5|8.0|30|1", "7|4|5|8.0|30|1"};
};

TEST_F(Window_coreTest, TheDialogShowsTheTitlesAndSavesWhatTheUserTyped)
{
    customise([](Window_core* w) {
        EXPECT_EQ(w->TextField(1)->text(), "Rate Your Mood Today");
        EXPECT_EQ(w->TextField(21)->text(), "");
        EXPECT_EQ(w->OKCancelButton->ActionButtonText(), "Save");
        EXPECT_TRUE(w->OKCancelButton->ActionButtonEnabled());
        EXPECT_EQ(w->TextField(7)->maxLength(), 32);
        EXPECT_EQ(w->TextField(22)->maxLength(), 8);
        retitle(w, 1, "rate your mood today"); // letter case only: not a change
        save(w);
    });
    // The comparison of old and new title ignores case, so no question comes, yet the new spelling
    // is stored and shown.
    EXPECT_FALSE(messages().contains("Do you want to delete the data contained in your changed fields?"));
    EXPECT_EQ(storedTitle("Long1"), "rate your mood today");
    EXPECT_EQ(window->SttRecordTitle[0]->text(), "rate your mood today");
    EXPECT_EQ(days(), untouched);

    // Taken after the first save, so the comparison below concerns the cancelled dialog alone.
    const double stamped = GlobalFunctions::db->Setting->LastModification;
    customise([](Window_core* w) {
        retitle(w, 1, "Something else");
        QTest::mouseClick(w->OKCancelButton->leftButton(), Qt::LeftButton);
    });
    EXPECT_EQ(storedTitle("Long1"), "rate your mood today");
    EXPECT_EQ(GlobalFunctions::db->Setting->LastModification, stamped);
}

TEST_F(Window_coreTest, ARequiredTitleLeftEmptyIsAskedFor)
{
    customise([](Window_core* w) {
        // The visibility checked after the save needs a dialog that has been shown.
        w->show();
        w->TextField(25)->clear();
        w->TextField(3)->clear();
        w->TextField(14)->clear(); // a scale label may be empty
        save(w);
        // Of the two required fields left empty, the focus goes to the lower number, 3, although
        // 25 was cleared first. Both together give a single message.
        EXPECT_EQ(w->focusWidget(), w->TextField(3));
        EXPECT_TRUE(w->isVisible());
        w->close();
    });
    EXPECT_EQ(messages().count("Please provide long and short titles for each field and the label of each radio "
                               "button."),
              1);
    EXPECT_EQ(storedTitle("Long2"), "Rate How Well You Coped Today");
}

// "Removed" differs by measure: the mood goes to 0, sleep hours and exercise to -1, and a changed
// medication caption turns the 1 in intmedications into 3. The other columns keep their values,
// and "Don't Remove" stores the titles without touching a day.
TEST_F(Window_coreTest, ChangedTitlesMayClearTheirMeasuresPastValues)
{
    const struct
    {
        const char* name;
        QList<int> fields;
        QString answer;
        QStringList days;
    } cases[] = {
        {"the exercise label, removing", {21}, "Remove", {"6|4|5|8.0|-1|1", "7|4|5|8.0|-1|1"}},
        {"the mood abbreviation and a medication caption", {25, 23}, "Remove", {"0|4|5|8.0|30|3", "0|4|5|8.0|30|3"}},
        {"the sleep hours title", {9}, "Remove", {"6|4|5|-1.0|30|1", "7|4|5|-1.0|30|1"}},
        {"keeping the data", {1, 3, 5}, "Don't Remove", {"6|4|5|8.0|30|1", "7|4|5|8.0|30|1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have cleared values, so each case writes them anew. The titles are
        // not put back: a field used by two cases would be given the text it already has, which is
        // no change and brings no question.
        exec({"UPDATE Merdate SET intFelt = 6 WHERE DatMerrowin = '2009-05-01'",
              "UPDATE Merdate SET intFelt = 7 WHERE "
              "DatMerrowin = '2009-05-02'",
              "UPDATE Merdate SET IntThingsWent = 4, IntSleepQuality = 5, IntSleepHours = 8, IntExercise = 30, "
              "intmedications = 1"});
        // Any backup found after the save must then come from this case and not from an earlier
        // one.
        QFile::remove(supportPath() + "/Merrowin.backup");
        customise(
            [&c](Window_core* w) {
                for (int field : c.fields)
                    retitle(w, field, QString("c%1").arg(field));
                save(w);
            },
            {c.answer});
        EXPECT_EQ(dialogs.last().message, "Do you want to delete the data contained in your changed fields?");
        EXPECT_EQ(dialogs.last().buttons, (QStringList{"Remove", "Don't Remove", "Cancel"}));
        EXPECT_EQ(days(), c.days);
        // Only the first field of a case is looked up in the table. A new case that starts with
        // another field needs its own branch here, or it is compared with Long1.
        EXPECT_EQ(storedTitle(c.fields.first() == 21   ? "LabelText"
                              : c.fields.first() == 25 ? "AbbrMood"
                              : c.fields.first() == 9  ? "Long5"
                                                       : "Long1"),
                  QString("c%1").arg(c.fields.first()));
        // The copy is made before the clearing: after the exercise case the diary holds -1 while
        // the backup still holds 30 for both days.
        if (c.answer == "Remove") {
            EXPECT_EQ(rowsOf(supportPath() + "/Merrowin.backup", "SELECT IntExercise FROM Merdate"),
                      (QStringList{"30", "30"}));
        }
    }
}

TEST_F(Window_coreTest, AClearingThatFailsStoresNothingAndKeepsTheDialogOpen)
{
    // The trigger aborts an UPDATE that sets intmedications and lets the other columns through, so
    // the mood's clearing would succeed if it were done on its own.
    exec({"CREATE TRIGGER refuse BEFORE UPDATE OF intmedications ON Merdate BEGIN SELECT RAISE(ABORT, 'no'); END"});
    bool open = false;
    customise(
        [&open](Window_core* w) {
            w->show();
            retitle(w, 1, "New mood");
            // This title belongs to the medications, so its clearing runs into the trigger, while
            // field 1 asks for the mood's clearing. Both must be undone together.
            retitle(w, 22, "Sure");
            save(w);
            // Read before close(), which would hide the dialog in any case.
            open = w->isVisible();
            w->close();
        },
        {QStringLiteral("Remove")});
    EXPECT_TRUE(open);
    EXPECT_TRUE(messages().contains("Failed to save the titles."));
    EXPECT_EQ(days(), untouched); // the mood was not cleared either
    EXPECT_EQ(storedTitle("Long1"), "Rate Your Mood Today");
    EXPECT_EQ(GlobalFunctions::db->CoreDefine->Long1, "Rate Your Mood Today");

    // The second round answers the question itself with "Cancel": the dialog stays open and no day
    // is cleared, though the mood alone would not meet the trigger.
    customise(
        [&open](Window_core* w) {
            w->show();
            retitle(w, 1, "New mood");
            save(w);
            open = w->isVisible();
            w->close();
        },
        {QStringLiteral("Cancel")});
    EXPECT_TRUE(open);
    EXPECT_EQ(days(), untouched);
}

TEST_F(Window_coreTest, AnEditedDayIsSavedBeforeTheDialogAndShownAgainAfterIt)
{
    QTest::mouseClick(window->Slider_feel11, Qt::LeftButton, {}, QPoint(window->Slider_feel11->width() / 2, 8));
    // The value depends on where the click lands on the slider, so it is read back instead of
    // assumed.
    const int mood = window->Slider_feel11->value();
    customise([](Window_core* w) { QTest::mouseClick(w->OKCancelButton->leftButton(), Qt::LeftButton); });
    EXPECT_EQ(value("SELECT intFelt FROM Merdate WHERE DatMerrowin = ?", {Date().SQLDate()}), QString::number(mood));
    EXPECT_EQ(window->Slider_feel11->value(), mood);
    // The edit was stored on the way into the dialog, so the page shown again afterwards has
    // nothing left to save, even though the dialog was cancelled.
    EXPECT_FALSE(window->IsChange);
}

// Each title shows whole in its field as the dialog opens: its first and its last character.
TEST_F(Window_coreTest, EveryTitleShowsWholeAt96Dpi)
{
    // Text widths depend on the screen's resolution, so at another value the checks below would
    // measure something else.
    ASSERT_EQ(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);
    customise([](Window_core* w) {
        w->show();
        for (int number = 1; number <= 26; ++number) {
            QLineEdit* field = w->TextField(number);
            // Some numbers may have no field, and an empty title, such as number 21 at the start,
            // has no characters to look for.
            if (!field || field->text().isEmpty())
                continue;
            field->grab(); // lays the text out as the screen shows it
            const int middle = field->height() / 2;
            // Position 0 at the left edge means the text is not scrolled; the text's length at the
            // right edge means its end fits. "Rate Your Mood Today" has 20 characters, so a title
            // cut on the right would give less than 20 there.
            EXPECT_EQ(field->cursorPositionAt(QPoint(0, middle)), 0) << field->text().toStdString();
            EXPECT_EQ(field->cursorPositionAt(QPoint(field->width() - 1, middle)), field->text().size())
                << field->text().toStdString();
        }
        QTest::mouseClick(w->OKCancelButton->leftButton(), Qt::LeftButton);
    });
}

// A read that fails as the titles are saved (the disk's read error, a read refused, each of the
// save's check of the titles' row) is told once, in the save's own box, and the titles in use stay
// those of the diary.
TEST_F(Window_coreTest, ASaveWhoseReadFailsIsToldInOneBoxAndChangesNoTitle)
{
    // Declared outside the loop so that it outlives the disk fault that a case creates.
    const DiskReadErrorVfs vfs;
    const struct
    {
        const char* name;
        bool disk;
        const char* message;
    } cases[] = {
        {"the disk gives a read error", true,
         "The titles were not saved because the disk that holds your diary gave a read error."},
        {"the row's check is refused", false, "Your change was not saved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only one of the two faults is made per case. The optionals let it begin before the
        // dialog opens and end before the checks read the diary.
        std::optional<DiskReadErrorVfs::Fault> disk;
        std::optional<ReadFault> refused;
        dialogs.shown.clear();
        // Made before the window opens its connection to the diary.
        if (c.disk)
            disk.emplace(dbFile(), QStringLiteral("SELECT CASE WHEN EXISTS (SELECT ID FROM MerCoreDefine"));
        else
            refused.emplace("MerCoreDefine", "ID");
        customise([&](Window_core* w) {
            retitle(w, 1, "rate your mood today"); // letter case only: no question
            save(w);
        });
        // Asked before the resets, which destroy the fault. A fault that never happened would make
        // the checks below prove nothing.
        const bool happened = c.disk ? disk->happened() : refused->happened();
        disk.reset();
        refused.reset();
        EXPECT_TRUE(happened);
        ASSERT_EQ(dialogs.shown.size(), 2) << messages().join(" / ").toStdString(); // the window and one box
        EXPECT_EQ(dialogs.last().message, c.message);
        EXPECT_EQ(storedTitle("Long1"), "Rate Your Mood Today");
        EXPECT_EQ(GlobalFunctions::db->CoreDefine->Long1, "Rate Your Mood Today");
        EXPECT_EQ(window->SttRecordTitle[0]->text(), "Rate Your Mood Today");
    }
}

} // namespace
