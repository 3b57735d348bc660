// The rows of a grid: what each kind of stored row becomes, what a new row starts with, and the
// cells as the module's macro reads and writes them.
#include "GridFixture.h"
#include "ScopedTimeZone.h"

namespace {

class GridRowsTest : public GridTest
{
protected:
    // "Every": a field of each kind, each with a macro reference. Its rows: own rows 7 and 8 on
    // the 1st (8 without a Done value), on the 3rd an alias of 7, a marker for 8 and an alias
    // of a row that is gone, on the 4th only a marker.
    void SetUp() override
    {
        GridTest::SetUp();
        QList<FieldSpec> fields{{"Note", ModField::Text, "", "1*", "0", false, false, "note"},
                                {"Weight", ModField::Text, "kg", "1*", "0", false, false, "weight"},
                                {"Mood", ModField::List, "", "1*", "0", false, false, "mood"},
                                {"Done", ModField::CheckBox, "", "1*", "0", false, false, "done"},
                                {"When", ModField::DateTime, "", "2*", "2", false, false, "when"},
                                {"Gap", ModField::Space, "", "1*", "0", false, false, "gap"},
                                {"Act", ModField::Text, "", "1*", "0", true, false, "act"},
                                {"Fixed", ModField::Text, "cm", "1*", "0", false, true, "fixed"}};
        fields[6].defaultValue = "Go";
        module = addModule("Every", fields, true);
        f = fieldIds(module);
        exec({QStringLiteral("INSERT INTO modrecord VALUES (7, '2024-05-01', %1, -1, 1, 0)").arg(module),
              QStringLiteral("INSERT INTO modrecord VALUES (8, '2024-05-01', %1, -1, 1, 1)").arg(module),
              QStringLiteral("INSERT INTO modrecord VALUES (20, '2024-05-03', %1, 7, 1, 0)").arg(module),
              QStringLiteral("INSERT INTO modrecord VALUES (21, '2024-05-03', %1, 8, 0, -1)").arg(module),
              QStringLiteral("INSERT INTO modrecord VALUES (22, '2024-05-03', %1, 99, 1, 1)").arg(module),
              QStringLiteral("INSERT INTO modrecord VALUES (23, '2024-05-04', %1, 7, 0, -1)").arg(module)});
        const QStringList seven{"seven", "70", "calm", "0", "2024-05-01T09:30:00+00:00", "", "", "12"};
        QStringList values;
        for (int i = 0; i < seven.size(); ++i)
            values << QStringLiteral("INSERT INTO modrecordvalue (mvalue_record_id, mvalue_field_id, mvalue_value) "
                                     "VALUES (7, %1, '%2')")
                          .arg(f.at(i))
                          .arg(seven.at(i));
        values << QStringLiteral("INSERT INTO modrecordvalue (mvalue_record_id, mvalue_field_id, mvalue_value) VALUES "
                                 "(8, %1, 'eight')")
                      .arg(f.at(0));
        exec(values);
    }
    static QString tags(ModulesListBox* g)
    {
        QStringList out;
        for (int r = 0; r < g->ContentList->ListCount(); ++r) {
            const ModListRowTagHelper* t = g->ContentList->RowTag(r);
            out << (t ? QStringLiteral("%1/%2").arg(t->ID).arg(t->ReferID) : QStringLiteral("none"));
        }
        return out.join(' ');
    }
    qint32 module = 0;
    QList<qint32> f;
};

TEST_F(GridRowsTest, EachKindOfStoredRowBecomesItsRow)
{
    const QString when = ModShared::DateCellText("2024-05-01T09:30:00+00:00", 2);
    // Own rows, with their values.
    ModulesListBox* grid = openGrid(module, "2024-05-01", 900);
    EXPECT_EQ(tags(grid), "7/-1 8/-1 none");
    EXPECT_EQ(GridDriving::cells(grid), QStringList({"seven|70 kg|calm|[x]|" + when + "|||12", "eight|||[ ]||||"}));
    EXPECT_EQ(grid->Caption(), "Every");
    // The cells' reference values as the change check compares them.
    const ModListCellTagHelper* weight = grid->ContentList->CellTag(0, 2);
    EXPECT_EQ(weight->OrginalValue, "70 kg");
    EXPECT_EQ(grid->ContentList->CellTag(0, 4)->OrginalValue, "0");
    EXPECT_EQ(grid->ContentList->CellTag(1, 4)->OrginalValue, "");
    EXPECT_EQ(grid->ContentList->CellTag(0, 5)->CurrentValue, "2024-05-01T09:30:00+00:00");
    EXPECT_EQ(grid->ContentList->CellTag(0, 5)->OrginalValue, "2024-05-01T09:30:00+00:00");
    // A button over each button cell, captioned with the field's default value.
    QPushButton* act = GridDriving::button(grid, 1, 7);
    ASSERT_TRUE(act);
    EXPECT_EQ(act->text(), "Go");
    EXPECT_TRUE(act->isVisible());
    EXPECT_EQ(grid->LastButton(), 2);
    EXPECT_EQ(grid->LastCheckBox(), 2);
    // The entry row last, without tags; the grid as high as its strip, heading and rows.
    EXPECT_EQ(grid->ContentList->CellTag(2, 1), nullptr);
    EXPECT_EQ(grid->height(), 24 + grid->HeaderHeight() + 3 * grid->RowHeight());
    EXPECT_FALSE(grid->IsChanged());

    // The 3rd: the alias of 7 shows 7's values; the marker and the alias of a vanished row are
    // not shown.
    grid = openGrid(module, "2024-05-03", 900);
    EXPECT_EQ(tags(grid), "-1/7 none");
    EXPECT_EQ(GridDriving::cells(grid).value(0).section('|', 0, 1), "seven|70 kg");

    // The 2nd has no rows: the 1st's are carried over as aliases of themselves.
    grid = openGrid(module, "2024-05-02", 900);
    EXPECT_EQ(tags(grid), "-1/7 -1/8 none");
    EXPECT_EQ(GridDriving::cells(grid).value(1).section('|', 0, 0), "eight");
    EXPECT_FALSE(grid->IsChanged());

    // The 4th has only a marker: nothing shown, nothing carried over.
    grid = openGrid(module, "2024-05-04", 900);
    EXPECT_EQ(tags(grid), "none");

    // Without the carry-over the 2nd shows nothing.
    exec({QStringLiteral("UPDATE modprop SET mprop_value = '1' WHERE mprop_type = 0 AND mprop_name = "
                         "'ShowLastRecords'")});
    grid = openGrid(module, "2024-05-02", 900);
    EXPECT_EQ(tags(grid), "none");
}

TEST_F(GridRowsTest, ANewRowStartsWithEachFieldsLastOrDefaultValue)
{
    setProperty(f.at(0), "DefaultValue", "walk");
    setProperty(f.at(1), "DefaultValue", "5");
    setProperty(f.at(1), "IsUseLast", "0");
    setProperty(f.at(1), "LastValue", "72");
    setProperty(f.at(2), "IsUseLast", "0"); // no last value yet: the default
    setProperty(f.at(2), "DefaultValue", "calm");
    setProperty(f.at(3), "DefaultValue", "0");
    setProperty(f.at(4), "DefaultValue", "2010-03-01T07:05:09-05:00");
    setProperty(f.at(7), "DefaultValue", "3");
    ModulesListBox* grid = openGrid(module, "2024-05-09", 900);
    ASSERT_EQ(grid->ContentList->ListCount(), 1);
    grid->AddOrRemoveIconClick(0);
    ASSERT_EQ(grid->ContentList->ListCount(), 2);
    // The date as the local clock read its moment, kept as written; a not editable field gets its
    // unit too.
    std::optional<Date> moment;
    ASSERT_TRUE(ModulesListBox::ParseISODateTime("2010-03-01T07:05:09-05:00", moment));
    const Date clock = moment->InLocalZone();
    EXPECT_EQ(GridDriving::cells(grid),
              QStringList{"walk|72 kg|calm|[x]|" + clock.ShortDate() + ' ' + clock.ShortTime() + "|||3 cm"});
    EXPECT_EQ(grid->ContentList->CellTag(0, 5)->CurrentValue, "2010-03-01T07:05:09-05:00");
    EXPECT_EQ(tags(grid), "-1/-1 none");
    EXPECT_EQ(grid->height(), 24 + grid->HeaderHeight() + 2 * grid->RowHeight());
    EXPECT_TRUE(grid->IsNeedSave());

    // A date default that cannot be read gives the moment of the new row; the last value
    // "1" of a check box wins over its default.
    setProperty(f.at(4), "DefaultValue", "2010-03-01T07:05");
    setProperty(f.at(3), "IsUseLast", "0");
    setProperty(f.at(3), "LastValue", "1");
    grid = openGrid(module, "2024-05-09", 900);
    grid->AddOrRemoveIconClick(0);
    const QString now = grid->ContentList->CellTag(0, 5)->CurrentValue;
    std::optional<Date> read;
    ASSERT_TRUE(ModulesListBox::ParseISODateTime(now, read)) << now.toStdString();
    EXPECT_LT(qAbs(read->toUtc().secsTo(QDateTime::currentDateTimeUtc())), 120);
    EXPECT_EQ(GridDriving::cells(grid).value(0).section('|', 3, 3), "[ ]");
    // Each new row has its own check box and button; removing the row hides them.
    grid->AddOrRemoveIconClick(1);
    EXPECT_EQ(grid->LastCheckBox(), 2);
    EXPECT_EQ(grid->LastButton(), 2);
    QCheckBox* box = GridDriving::checkBox(grid, 1, 4);
    ASSERT_TRUE(box && box->isVisible());
    grid->AddOrRemoveIconClick(1);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(grid->ContentList->ListCount(), 2);
}

// Whatever the zone, half-hour and quarter-hour ones and both sides of a change of the clock
// included: a stored date-time shows as the local clock read at its moment, and that clock time,
// chosen again, is written with whole hours as the same moment.
TEST_F(GridRowsTest, DateTimesShowTheLocalClockOfTheirMomentAndAreWrittenAsIt)
{
    const struct
    {
        const char* zone;
        const char* stored;
        const char* clock; // the local clock at the stored moment
        const char* written;
    } cases[] = {
        {"Asia/Kolkata", "2024-01-15T03:30:00+01:00", "2024-01-15 08:00", "2024-01-15T07:30:00+05:00"},
        {"Asia/Kolkata", "2024-01-15T20:00:00+00:00", "2024-01-16 01:30", "2024-01-16T01:00:00+05:00"},
        {"Asia/Kathmandu", "2024-01-15T03:30:00+01:00", "2024-01-15 08:15", "2024-01-15T07:30:00+05:00"},
        {"America/St_Johns", "2024-01-15T12:00:00+00:00", "2024-01-15 08:30", "2024-01-15T09:00:00-03:00"},
        {"America/St_Johns", "2024-07-15T12:00:00+00:00", "2024-07-15 09:30", "2024-07-15T10:00:00-02:00"},
        {"Australia/Adelaide", "2024-01-15T00:00:00+00:00", "2024-01-15 10:30", "2024-01-15T10:00:00+10:00"},
        {"Australia/Adelaide", "2024-07-15T00:00:00+00:00", "2024-07-15 09:30", "2024-07-15T09:00:00+09:00"},
        {"Europe/Berlin", "2024-01-15T10:00:00+01:00", "2024-01-15 10:00", "2024-01-15T10:00:00+01:00"},
        {"Europe/Berlin", "2024-07-15T09:00:00+01:00", "2024-07-15 10:00", "2024-07-15T10:00:00+02:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.stored);
        const ScopedTimeZone zone(c.zone);
        std::optional<Date> moment;
        ASSERT_TRUE(ModulesListBox::ParseISODateTime(c.stored, moment));
        Date clock;
        ASSERT_TRUE(clock.setSQLDateTime(c.clock));
        EXPECT_EQ(clock, *moment);
        EXPECT_EQ(ModShared::DateCellText(c.stored, 2), clock.ShortDate() + ' ' + clock.ShortTime());
        EXPECT_EQ(ModShared::DateCellText(c.stored, 0), clock.ShortTime());
        const QString written = ModulesListBox::ConvertDateToText(clock);
        EXPECT_EQ(written, c.written);
        std::optional<Date> back;
        ASSERT_TRUE(ModulesListBox::ParseISODateTime(written, back));
        EXPECT_EQ(*back, *moment);
    }
}

TEST_F(GridRowsTest, TheMacroReadsAndWritesCellsByFieldReference)
{
    ModulesListBox* grid = openGrid(module, "2024-05-02", 900); // two carried-over rows
    EXPECT_EQ(grid->MacroGetRowsUbound(), 1);
    EXPECT_EQ(grid->MacroGetCellContent(0, "NOTE"), "seven");
    EXPECT_EQ(grid->MacroGetCellContent(0, "weight"), "70 kg");
    EXPECT_EQ(grid->MacroGetCellContent(0, "done"), "TRUE");
    EXPECT_EQ(grid->MacroGetCellContent(1, "done"), "FALSE");
    EXPECT_EQ(grid->MacroGetCellContent(0, "when"), "2024-05-01T09:30:00+00:00");
    EXPECT_EQ(grid->MacroGetCellContent(0, "gap"), "");
    EXPECT_EQ(grid->MacroGetCellContent(0, "nothing"), "");
    // The entry row and rows beyond the list are out of reach.
    EXPECT_EQ(grid->MacroGetCellContent(2, "note"), "");
    EXPECT_EQ(grid->MacroGetCellContent(-1, "note"), "");
    grid->MacroSetCellContent(2, "note", "x");
    EXPECT_EQ(grid->ContentList->Cell(2, 1), "");

    // Text with a unit: the unit rule.
    struct Case
    {
        const char* value;
        const char* shown;
    } cases[] = {{"5", "5 kg"}, {"5 kg", "5 kg"}, {"5 KG", "5 kg"}, {"", ""}, {"kg", "kg"}, {"12kg", "12kg kg"}};
    for (const Case& c : cases) {
        grid->MacroSetCellContent(0, "Weight", c.value);
        EXPECT_EQ(grid->MacroGetCellContent(0, "weight"), c.shown) << c.value;
    }
    // Not editable: no unit.
    grid->MacroSetCellContent(0, "fixed", "4");
    EXPECT_EQ(grid->ContentList->Cell(0, 8), "4");

    // A check box set by the macro: no edit of the user's (the last value stays as it was).
    setProperty(f.at(3), "IsUseLast", "0");
    grid = openGrid(module, "2024-05-02", 900);
    grid->MacroSetCellContent(1, "done", "true");
    EXPECT_EQ(grid->MacroGetCellContent(1, "done"), "TRUE");
    grid->MacroSetCellContent(1, "done", "yes");
    EXPECT_EQ(grid->MacroGetCellContent(1, "done"), "FALSE");
    EXPECT_EQ(property(f.at(3), "LastValue"), "");

    // Dates: shown in the local offset, kept as written; an unreadable text empties the value
    // and leaves the shown text.
    grid->MacroSetCellContent(1, "when", "2010-03-05T14:30:00+02:00");
    EXPECT_EQ(grid->MacroGetCellContent(1, "when"), "2010-03-05T14:30:00+02:00");
    EXPECT_EQ(grid->ContentList->Cell(1, 5), ModShared::DateCellText("2010-03-05T14:30:00+02:00", 2));
    grid->MacroSetCellContent(1, "when", "2010-03-05T14:30:00Z");
    EXPECT_EQ(grid->MacroGetCellContent(1, "when"), "");
    EXPECT_EQ(grid->ContentList->Cell(1, 5), ModShared::DateCellText("2010-03-05T14:30:00+02:00", 2));

    // The day a row comes from: the source record's for carried-over rows.
    EXPECT_EQ(grid->MacroRowStartDate(0), date("2024-05-01").ShortDate());
    EXPECT_EQ(grid->MacroRowStartDate(2), "Not Available");
    exec({"DELETE FROM modrecord WHERE mrecord_id = 8"});
    EXPECT_EQ(grid->MacroRowStartDate(1), "Not Available");
    grid->AddOrRemoveIconClick(2);
    EXPECT_EQ(grid->MacroRowStartDate(2), date("2024-05-02").ShortDate());
}

} // namespace
