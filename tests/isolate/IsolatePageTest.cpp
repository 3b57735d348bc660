#include "IsolatePageFixture.h"
#include "LockWaits.h"
#include "LogWatch.h"
#include "MalformedDayDiary.h"
#include "ReadFault.h"
#include "UnopenedDiary.h"

#include "database/MerDatabase.h"
#include "isolate/IsolateShared.h"
#include "isolate/Window_template.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TEST_F(IsolatePageTest, SearchListsTheMatchingDaysInTheChosenOrder)
{
    clickBar("QueryButton");
    EXPECT_EQ(dialogs.last().message, "Please set at least one criteria before searching.");
    EXPECT_EQ(window->ResultList()->topLevelItemCount(), 0);

    // Stay Well "Walk" is Checked, with Day After: mood greater than 5.
    set(row(0), "STAYWELL", "Is", "Checked", "Walk");
    QTest::mouseClick(row(0)->DisclosureButton, Qt::LeftButton);
    set(row(2), "MOOD", "Greater Than", "5");
    clickBar("QueryButton");
    EXPECT_EQ(resultDays(), "2008-02-28");
    EXPECT_EQ(window->ResultList()->topLevelItem(0)->text(0), "Thursday, February 28, 2008");

    // Any of two groups, newest first.
    QTest::mouseClick(row(0)->AddButton, Qt::LeftButton);
    set(row(3), "NOTES", "Contains", "");
    row(3)->EdfValue->setText("50%");
    dialogs.add(1);
    clickBar("MatchDropDown");
    dialogs.add(QString("Descending"));
    clickBar("OrderDropDown");
    clickBar("QueryButton");
    EXPECT_EQ(resultDays(), "2008-02-28");
    set(row(0), "MOOD", "Less Than", "3");
    set(row(2), "MOOD", "Greater Than", ""); // no day-after condition any more
    clickBar("QueryButton");
    EXPECT_EQ(resultDays(), "2009-02-28 2008-02-28");
    EXPECT_EQ(window->ResultList()->header()->sortIndicatorOrder(), Qt::DescendingOrder);

    // Reset empties the criteria and the list and puts Match and Order back.
    clickBar("ResetButton");
    EXPECT_EQ(window->ResultList()->topLevelItemCount(), 0);
    EXPECT_TRUE(window->QueryList()->GetQueryData(0).isEmpty());
    EXPECT_EQ(window->SubBar->IsolateMatchListIndex(), 0);
    EXPECT_EQ(window->SubBar->IsolateSortListIndex(), 0);
}

TEST_F(IsolatePageTest, WithoutTheDiaryFileASearchKeepsTheRowsItHad)
{
    set(row(0), "MOOD", "Greater Than", "5");
    clickBar("QueryButton");
    ASSERT_EQ(resultDays(), "2008-02-29 2010-01-01");
    const int shown = int(dialogs.shown.size());
    ASSERT_TRUE(QFile::rename(dbFile(), dbFile() + ".away"));
    set(row(0), "MOOD", "Less Than", "5");
    clickBar("QueryButton");
    EXPECT_EQ(resultDays(), "2008-02-29 2010-01-01");
    EXPECT_EQ(dialogs.shown.size(), shown);
    ASSERT_TRUE(QFile::rename(dbFile() + ".away", dbFile()));

    // A stored day that is no day gets no row; the others are listed.
    exec({"INSERT INTO Merdate (DatMerrowin, intFelt, Demo) VALUES ('someday', 1, 1)"});
    clickBar("QueryButton");
    EXPECT_EQ(resultDays(), "2008-02-28 2009-02-28 2009-12-31");
}

TEST_F(IsolatePageTest, StoredDaysThatAreNotDaysGetNoRowAndOneLogEntryPerSearch)
{
    using namespace MalformedDayDiary;
    exec({"DELETE FROM Merdate", "DELETE FROM RecordItem"});
    ASSERT_TRUE(write(dbFile()));
    LogWatch log;

    // Every row's notes hold the words, the bad rows' too.
    set(row(0), "NOTES", "Contains", "");
    row(0)->EdfValue->setText("entry of");
    clickBar("QueryButton");
    EXPECT_EQ(resultDays(), goodDayTexts());
    QStringList shown;
    for (int i = 0; i < window->ResultList()->topLevelItemCount(); ++i)
        shown << window->ResultList()->topLevelItem(i)->text(0);
    EXPECT_EQ(shown, QStringList({"Thursday, February 29, 2024", "Friday, March 1, 2024", "Monday, January 5, 2026",
                                  "Tuesday, November 3, 2026", "Monday, November 30, 2026"}));
    EXPECT_EQ(log.containing("YYYY-MM-DD").size(), 1) << log.entries.join("\n").toStdString();

    // The days of an item, the bad rows' items among them.
    set(row(0), "STAYWELL", "Is", "Checked", WalkCaption);
    clickBar("QueryButton");
    EXPECT_EQ(resultDays(), "2024-02-29 2024-03-01 2026-11-03");
    EXPECT_EQ(log.containing("YYYY-MM-DD").size(), 2) << log.entries.join("\n").toStdString();
}

TEST_F(IsolatePageTest, ARecordLinkOpensTheDayOnTheRecordPage)
{
    set(row(0), "MOOD", "Greater Than", "5");
    clickBar("QueryButton");
    ASSERT_EQ(resultDays(), "2008-02-29 2010-01-01");
    QTreeWidget* list = window->ResultList();
    const QRect cell = list->visualRect(list->model()->index(1, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->MerPanel->currentIndex() == 0; }, 5000));
    EXPECT_EQ(window->d.SQLDate(), "2010-01-01");
}

TEST_F(IsolatePageTest, ASavedTemplateBringsBackTheSameRowsAndResult)
{
    set(row(0), "SLEEP_HOURS", "Greater Than", "");
    row(0)->EdfValue->setText("7.5");
    QTest::mouseClick(row(0)->AddButton, Qt::LeftButton);
    set(row(3), "STAYWELL", "Is", "Checked", "Walk");
    dialogs.add(1);
    clickBar("MatchDropDown");
    clickBar("QueryButton");
    const QString days = resultDays();
    ASSERT_EQ(days, "2008-02-28 2008-02-29 2009-02-28 2009-12-31");
    const QList<QueryData> before = window->QueryList()->GetQueryData(1);

    // The sub-toolbar's "Save..." opens the template sheet, then refreshes the template list.
    clickBar("SaveButton");
    EXPECT_EQ(dialogs.last().kind, "Window_template");
    EXPECT_TRUE(dialogs.last().sheet);
    {
        Window_template sheet(window);
        sheet.EdfName->setText("Good sleep");
        QTest::mouseClick(sheet.PbnSave, Qt::LeftButton);
        QTest::mouseClick(sheet.PbnDone, Qt::LeftButton);
    }
    clickBar("ResetButton");
    window->SubBar->setMode(3); // rebuilding the isolate group refreshes its template list
    EXPECT_EQ(window->SubBar->TemplateList(), QStringList({"Good sleep"}));
    ASSERT_TRUE(window->QueryList()->GetQueryData(0).isEmpty());

    dialogs.add(QString("Good sleep"));
    clickBar("TemplateDropDown");
    EXPECT_EQ(window->SubBar->IsolateMatchListIndex(), 1);
    EXPECT_EQ(describe(window->QueryList()->GetQueryData(1)), describe(before));
    clickBar("QueryButton");
    EXPECT_EQ(resultDays(), days);
}

// A search, the choice of a template and the template sheet's Save on a diary that cannot be
// opened: each tells it once, and none passes for a search or a save that found nothing to do;
// the list keeps the rows it had. An empty diary keeps the messages of its own.
TEST_F(IsolatePageTest, EachActionOnADiaryThatCannotBeOpenedIsToldOnce)
{
    set(row(0), "MOOD", "Greater Than", "5");
    {
        Window_template sheet(window);
        sheet.EdfName->setText("Good mood");
        QTest::mouseClick(sheet.PbnSave, Qt::LeftButton);
    }
    window->SubBar->setMode(3); // the template list as the isolate group shows it
    ASSERT_EQ(window->SubBar->TemplateList(), QStringList({"Good mood"}));
    ASSERT_TRUE(UnopenedDiary::Keep(dbFile()));
    std::unique_ptr<Window_template> sheet;
    const struct
    {
        const char* name;
        std::function<void()> from;
        std::function<void()> act;
        QStringList empty;
        QStringList unopened;
    } actions[] = {
        {"Search",
         [&] { clickBar("QueryButton"); },
         [&] { clickBar("QueryButton"); },
         {},
         {"unable to open database file (IsolateShared.Query)"}},
        {"choosing a template",
         [] {},
         [&] {
             dialogs.add(QString("Good mood"));
             clickBar("TemplateDropDown");
         },
         {"[popup-menu]"},
         {"[popup-menu]", "unable to open database file (MerDatabase.GetTemplateInfo)"}},
        {"the template sheet's Save",
         [&] {
             sheet = std::make_unique<Window_template>(window);
             sheet->EdfName->setText("Any mood");
         },
         [&] { QTest::mouseClick(sheet->PbnSave, Qt::LeftButton); },
         {},
         {"The template was not saved because your diary is no longer where Merrowin keeps it: it was moved or "
          "removed."}},
    };
    for (const auto& a : actions) {
        for (const bool unopened : {false, true}) {
            SCOPED_TRACE(std::string(a.name) + (unopened ? ", a diary that cannot be opened" : ", an empty diary"));
            ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
            a.from();
            const QString days = resultDays();
            if (unopened)
                ASSERT_TRUE(UnopenedDiary::Spoil(dbFile()));
            else
                exec({"DELETE FROM Merdate", "DELETE FROM RecordItem"});
            dialogs.shown.clear();
            a.act();
            EXPECT_EQ(UnopenedDiary::Told(dialogs.shown), unopened ? a.unopened : a.empty);
            if (unopened) {
                EXPECT_EQ(resultDays(), days);
            }
        }
    }
    ASSERT_TRUE(UnopenedDiary::Restore(dbFile()));
}

// A template whose Match and Initial Order, or whose criteria, could not be read is told in plain
// words, and the page keeps what it showed: the template chosen before, its criteria, Match and
// Initial Order.
TEST_F(IsolatePageTest, ATemplateThatCouldNotBeReadLeavesThePageAsItWas)
{
    const auto saveAs = [this](const QString& name) {
        Window_template sheet(window);
        sheet.EdfName->setText(name);
        QTest::mouseClick(sheet.PbnSave, Qt::LeftButton);
    };
    set(row(0), "MOOD", "Greater Than", "5");
    dialogs.add(1);
    clickBar("MatchDropDown");
    dialogs.add(QString("Descending"));
    clickBar("OrderDropDown");
    saveAs("Good mood");
    clickBar("ResetButton");
    set(row(0), "STAYWELL", "Is", "Checked", "Walk");
    saveAs("Walks");
    window->SubBar->setMode(3); // the template list as the isolate group shows it
    ASSERT_EQ(window->SubBar->TemplateList(), QStringList({"Good mood", "Walks"}));

    const struct
    {
        const char* table;
        const char* column;
        bool held; // another program takes the diary as the column is read
        const char* told;
    } reads[] = {
        {"template", "template_relation", false, "The template could not be read."},
        {"templateitem", "item_query_criteria", false, "The template could not be read."},
        {"templateitem", "item_query_criteria", true,
         "The template could not be read because another program is using your diary."},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(std::string(r.table) + "." + r.column + (r.held ? ", held" : ""));
        dialogs.add(QString("Walks"));
        clickBar("TemplateDropDown");
        ASSERT_EQ(window->SubBar->TemplateListIndex(), 1);
        ASSERT_EQ(window->SubBar->IsolateMatchListIndex(), 0);
        const QStringList walks = describe(window->QueryList()->GetQueryData(0));
        dialogs.shown.clear();
        {
            const LockWaits waits;
            std::unique_ptr<HeldDiary> other;
            const QString file = dbFile();
            ReadFault fault(r.table, r.column, 0,
                            r.held ? std::function<void()>([&] { other = std::make_unique<HeldDiary>(file); })
                                   : std::function<void()>());
            dialogs.add(QString("Good mood"));
            clickBar("TemplateDropDown");
            EXPECT_TRUE(fault.happened());
        }
        ASSERT_EQ(dialogs.shown.size(), 2); // the drop-down's menu, then one box
        EXPECT_EQ(dialogs.shown[1].message, r.told);
        EXPECT_EQ(window->SubBar->TemplateListIndex(), 1);
        EXPECT_EQ(window->SubBar->IsolateMatchListIndex(), 0);
        EXPECT_EQ(window->SubBar->IsolateSortListIndex(), 0);
        EXPECT_EQ(describe(window->QueryList()->GetQueryData(0)), walks);
    }

    // Read again, the template is chosen whole.
    dialogs.add(QString("Good mood"));
    clickBar("TemplateDropDown");
    EXPECT_EQ(window->SubBar->TemplateListIndex(), 0);
    EXPECT_EQ(window->SubBar->IsolateMatchListIndex(), 1);
    EXPECT_EQ(window->SubBar->IsolateSortListIndex(), 1);
}
