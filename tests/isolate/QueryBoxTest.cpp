#include <QLineEdit>
#include "IsolateFixture.h"

#include "isolate/QueryBox.h"
#include "isolate/QueryItem.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

class QueryBoxTest : public IsolateTest
{
protected:
    void SetUp() override
    {
        IsolateTest::SetUp();
        buildDiary();
        QueryItem::IDCount = 0;
        box = std::make_unique<QueryBox>();
        box->resize(928, 120);
        box->Event_Open();
        box->show();
    }
    void TearDown() override
    {
        box.reset();
        IsolateTest::TearDown();
    }

    // The live main row of a group.
    QueryItem* mainRow(qint32 group) const
    {
        for (QueryItem* r : box->QueryItems) {
            if (!r->Removed && r->Type == 0 && r->ID == group)
                return r;
        }
        return nullptr;
    }
    QueryItem* subRow(qint32 group, qint32 type) const
    {
        for (QueryItem* r : box->QueryItems) {
            if (!r->Removed && r->Type == type && r->ID == group)
                return r;
        }
        return nullptr;
    }
    void plus(qint32 group) { QTest::mouseClick(mainRow(group)->AddButton, Qt::LeftButton); }
    void minus(qint32 group) { QTest::mouseClick(mainRow(group)->RemoveButton, Qt::LeftButton); }
    void triangle(qint32 group) { QTest::mouseClick(mainRow(group)->DisclosureButton, Qt::LeftButton); }

    // The tops of the groups' main rows, "group:top" in screen order.
    QString tops() const
    {
        QList<QueryItem*> mains;
        for (QueryItem* r : box->QueryItems) {
            if (!r->Removed && r->Type == 0)
                mains << r;
        }
        std::sort(mains.begin(), mains.end(), [](QueryItem* a, QueryItem* b) { return a->y() < b->y(); });
        QStringList out;
        for (QueryItem* r : mains)
            out << QString("%1:%2").arg(r->ID).arg(r->y());
        return out.join(' ');
    }
    static void set(QueryItem* r, const QString& key, const QString& value, const QString& op = QString())
    {
        r->PpmField->setCurrentIndex(r->PpmField->findData(key));
        if (!op.isEmpty())
            r->PpmOperation->setCurrentIndex(r->PpmOperation->findText(op));
        r->PpmValue->setCurrentIndex(r->PpmValue->findText(value));
    }

    std::unique_ptr<QueryBox> box;
};

TEST_F(QueryBoxTest, OpensWithOneClosedGroup)
{
    ASSERT_EQ(box->QueryItems.size(), 3);
    for (QueryItem* r : box->QueryItems) {
        EXPECT_EQ(r->ID, 0);
        EXPECT_EQ(r->palette().color(QPalette::Window), QColor(246, 246, 246));
    }
    EXPECT_TRUE(box->QueryItems[0]->isVisible());
    EXPECT_EQ(box->QueryItems[0]->y(), 0);
    EXPECT_FALSE(box->QueryItems[1]->isVisible());
    EXPECT_FALSE(box->QueryItems[2]->isVisible());
    EXPECT_EQ(QueryItem::AvailableCount, 1);
    EXPECT_FALSE(box->QueryItems[0]->RemoveButton->isEnabled());
    EXPECT_FALSE(box->QueryScroll->isVisible());
}

TEST_F(QueryBoxTest, GroupsAreAddedUnderTheirGroupAndRemovedWithTheirRows)
{
    plus(0);
    EXPECT_EQ(tops(), "0:0 1:30");
    EXPECT_EQ(QueryItem::AvailableCount, 2);
    EXPECT_TRUE(mainRow(0)->RemoveButton->isEnabled());
    EXPECT_TRUE(mainRow(1)->RemoveButton->isEnabled());
    plus(0);
    EXPECT_EQ(tops(), "0:0 2:30 1:60");
    // Groups alternate their colours in screen order.
    const QColor a(246, 246, 246);
    EXPECT_EQ(mainRow(0)->palette().color(QPalette::Window), a);
    EXPECT_NE(mainRow(2)->palette().color(QPalette::Window), a);
    EXPECT_EQ(mainRow(1)->palette().color(QPalette::Window), a);

    // Opening group 0 brings its lower rows in and needs the scroll bar.
    triangle(0);
    EXPECT_EQ(subRow(0, 1)->y(), 30);
    EXPECT_EQ(subRow(0, 2)->y(), 60);
    EXPECT_EQ(tops(), "0:0 2:90 1:120");
    EXPECT_TRUE(box->QueryScroll->isVisible());
    EXPECT_EQ(box->QueryScroll->maximum(), 30);
    EXPECT_EQ(box->QueryScroll->pageStep(), 120);
    EXPECT_EQ(box->QueryScroll->singleStep(), 30);
    EXPECT_EQ(mainRow(0)->width(), 928 - 15);
    EXPECT_FALSE(mainRow(1)->isVisible()); // crosses the lower edge
    // The titles come from a short timer; a busy machine may take longer than its interval.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !subRow(0, 2)->SubTitle().isEmpty(); }, 2000));
    EXPECT_EQ(subRow(0, 1)->SubTitle(), "Day Before:");
    EXPECT_EQ(subRow(0, 2)->SubTitle(), "Day After:");

    // "+" on an open group puts the new one three rows down.
    plus(0);
    EXPECT_EQ(tops(), "0:0 3:90 2:120 1:150");
    EXPECT_EQ(mainRow(3)->width(), 928 - 15);

    // Removing the open group moves everything below up three rows; the bar goes again.
    minus(0);
    EXPECT_EQ(tops(), "3:0 2:30 1:60");
    EXPECT_FALSE(box->QueryScroll->isVisible());
    EXPECT_EQ(mainRow(3)->width(), 928);
    EXPECT_EQ(box->QueryItems.size(), 12); // removed rows stay, flagged and hidden
    EXPECT_TRUE(box->QueryItems[0]->Removed);
    EXPECT_FALSE(box->QueryItems[0]->isVisible());

    // Numbers are never reused; with one group left its "-" is disabled.
    plus(1);
    EXPECT_EQ(mainRow(4)->y(), 90);
    minus(2);
    minus(3);
    minus(4);
    EXPECT_EQ(QueryItem::AvailableCount, 1);
    EXPECT_FALSE(mainRow(1)->RemoveButton->isEnabled());
    // A group number no row carries changes nothing.
    box->RemoveQueryItem(42);
    EXPECT_EQ(QueryItem::AvailableCount, 1);
}

TEST_F(QueryBoxTest, ElevenGroupsAtMost)
{
    for (int i = 0; i < 10; ++i)
        plus(0);
    EXPECT_EQ(QueryItem::AvailableCount, 11);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    const int rows = int(box->QueryItems.size());
    plus(0);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "You can only add 10 criteria groups.");
    EXPECT_EQ(box->QueryItems.size(), rows);
    EXPECT_EQ(QueryItem::IDCount, 10);
    minus(5);
    plus(0);
    EXPECT_EQ(QueryItem::AvailableCount, 11);
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(QueryBoxTest, ScrollingSettlesOnWholeRows)
{
    for (int i = 0; i < 6; ++i)
        plus(0);
    ASSERT_EQ(box->QueryScroll->maximum(), 90);
    const struct
    {
        int to;
        int settles;
    } moves[] = {{10, 0}, {20, 30}, {50, 60}, {10, 0}, {45, 60}, {80, 90}, {70, 60}};
    for (const auto& m : moves) {
        box->QueryScroll->setValue(m.to);
        EXPECT_EQ(box->QueryScroll->value(), m.settles) << m.to;
        EXPECT_EQ(mainRow(0)->y(), -m.settles) << m.to;
    }
    // The last row ends flush with the lower edge at the bottom.
    box->QueryScroll->setValue(90);
    EXPECT_EQ(tops().split(' ').last(), "1:90");
}

TEST_F(QueryBoxTest, ResetLeavesOneEmptyGroupAtTheTop)
{
    set(mainRow(0), "MOOD", "4");
    plus(0);
    plus(0);
    triangle(0);
    triangle(2);
    minus(0); // the first group removed; Reset brings it back
    plus(2);
    ASSERT_TRUE(box->QueryScroll->isVisible());
    box->QueryScroll->setValue(30);
    ASSERT_EQ(box->QueryScroll->value(), 30);
    box->Reset();
    EXPECT_EQ(tops(), "0:0");
    EXPECT_EQ(QueryItem::AvailableCount, 1);
    EXPECT_FALSE(box->QueryScroll->isVisible());
    EXPECT_EQ(box->QueryScroll->value(), 0);
    EXPECT_EQ(mainRow(0)->width(), 928);
    EXPECT_TRUE(mainRow(0)->PpmField->isVisible());
    EXPECT_FALSE(mainRow(0)->RemoveButton->isEnabled());
    EXPECT_TRUE(box->GetQueryData(0).isEmpty());
    triangle(0);
    EXPECT_TRUE(subRow(0, 1)->isVisible());
    EXPECT_TRUE(subRow(0, 1)->PpmField->isVisible());
    plus(0);
    EXPECT_TRUE(mainRow(4));
}

TEST_F(QueryBoxTest, CriteriaListHasMainCriteriaFirstWithTheirLinks)
{
    plus(0); // group 1
    plus(0); // group 2, on screen between 0 and 1
    set(mainRow(0), "MOOD", "3");
    set(mainRow(1), "COPED", "5", "Is");
    set(mainRow(2), "EXERCISE", "30");
    triangle(0);
    set(subRow(0, 1), "STAYWELL", "Checked", "Is");
    set(subRow(2, 2), "MED_TAKEN", "Yes"); // group 2 is closed: its day-after row still counts
    triangle(0);                           // closing keeps the values

    const QList<QueryData> list = box->GetQueryData(1);
    ASSERT_EQ(list.size(), 5);
    QStringList order;
    for (const QueryData& q : list)
        order << q.Target;
    EXPECT_EQ(order, QStringList({"MOOD", "COPED", "EXERCISE", "STAYWELL", "MED_TAKEN"}));
    EXPECT_EQ(list[0].SubLastIdx, 3);
    EXPECT_EQ(list[0].SubNextIdx, -1);
    EXPECT_EQ(list[2].SubNextIdx, 4);
    EXPECT_TRUE(list[3].IsSub);
    EXPECT_EQ(list[3].TargetSub, "Walk"); // the caption, not the id
    for (const QueryData& q : list)
        EXPECT_EQ(q.Relation, 1);

    // A removed group never appears; a day-after row without its main criterion stays unlinked.
    minus(1);
    set(mainRow(2), "EXERCISE", "");
    const QList<QueryData> after = box->GetQueryData(0);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[2].Target, "MED_TAKEN");
    EXPECT_TRUE(after[2].IsSub);
}

TEST_F(QueryBoxTest, LoadedTemplatesGetDistinctGroupNumbersAndReadBackTheSame)
{
    // Stored numbers from another run: the first group is not 0, and 9 is above the counter.
    QueryData a = criterion("MOOD", Greater, 5);
    a.ID = 5;
    a.SubNextIdx = 2;
    QueryData b = criterion("STAYWELL", Is, Checked, "Friend's call");
    b.ID = 9;
    QueryData aAfter = criterion("NOTES", Contains, "walk");
    aAfter.ID = 5;
    aAfter.IsSub = true;
    box->SetByQueryData({a, b, aAfter});

    EXPECT_EQ(tops(), "0:0 1:30");
    EXPECT_EQ(QueryItem::AvailableCount, 2);
    EXPECT_EQ(subRow(0, 1)->GetValue(), nullptr);
    ASSERT_TRUE(subRow(0, 2)->GetValue());
    EXPECT_EQ(subRow(0, 2)->EdfValue->text(), "walk");

    EXPECT_EQ(describe(box->GetQueryData(0)), describe(QList<QueryData>{a, b, aAfter}));

    // Adding and removing after a load never meets two groups of one number.
    plus(0);
    EXPECT_EQ(tops(), "0:0 2:30 1:60");
    minus(1);
    EXPECT_EQ(QueryItem::AvailableCount, 2);
    EXPECT_EQ(tops(), "0:0 2:30");
    box->Reset();
    EXPECT_EQ(tops(), "0:0");

    // An empty list leaves the box as it is.
    set(mainRow(0), "MOOD", "2");
    box->SetByQueryData({});
    EXPECT_EQ(box->GetQueryData(0).size(), 1);
}

TEST_F(QueryBoxTest, ATemplateOfMoreGroupsThanFitLoadsWhatFitsAndSaysSo)
{
    QList<QueryData> list;
    for (int i = 0; i < 13; ++i) {
        QueryData q = criterion("MOOD", Is, 1 + i % 10);
        q.ID = i;
        list << q;
    }
    box->SetByQueryData(list);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().message, "You can only add 10 criteria groups.");
    const QList<QueryData> back = box->GetQueryData(0);
    ASSERT_EQ(back.size(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(back[i].Value.toInt(), 1 + i % 10) << i;
}
