#pragma once

#include <QColor>
#include <QStringList>
#include <gtest/gtest.h>

#include "MerTest.h"
#include "controls/SubToolbar.h"
#include "support/GlobalFunctions.h"

// Reaches the bar's private press and page state.
class SubToolbarTestAccess
{
public:
    static qint32 ItemPressed(const SubToolbar& b) { return b.ItemPressed; }
    static qint32 SegmentPressed(const SubToolbar& b) { return b.SegmentPressed; }
    static SubToolbar::Rect SegRect(const SubToolbar& b) { return b.SegRect; }
    static bool IsActive(const SubToolbar& b) { return b.IsActive; }
    static qint32 PlanListIndex(const SubToolbar& b) { return b.PlanListIndex; }
    static qint32 PlanListItem(const SubToolbar& b) { return b.mPlanListItem; }
};

// A bar 950 pixels wide, as the main window lays it out, with every event it raises written
// to `events` ("FromGoBack", "PlanChanged(2)", "TemplateChange(Weekly)", ...). The module
// switch is off, as it is whenever the program runs.
class SubToolbarTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        m_savedModuleSwitch = GlobalFunctions::TurnOnModule;
        GlobalFunctions::TurnOnModule = false;
        bar = std::make_unique<SubToolbar>();
        bar->resize(950, 35);
        record(*bar);
    }

    void TearDown() override
    {
        bar.reset();
        GlobalFunctions::TurnOnModule = m_savedModuleSwitch;
        MerTest::TearDown();
    }

    void record(SubToolbar& b)
    {
        auto add = [this](const QString& e) { events.append(e); };
        QObject::connect(&b, &SubToolbar::FromGoBack, [add] { add("FromGoBack"); });
        QObject::connect(&b, &SubToolbar::FromGoNext, [add] { add("FromGoNext"); });
        QObject::connect(&b, &SubToolbar::FromGoToday, [add] { add("FromGoToday"); });
        QObject::connect(&b, &SubToolbar::FromSelectDate, [add] { add("FromSelectDate"); });
        QObject::connect(&b, &SubToolbar::GoToCoreData, [add] { add("GoToCoreData"); });
        QObject::connect(&b, &SubToolbar::GoToModules, [add] { add("GoToModules"); });
        QObject::connect(&b, &SubToolbar::GoToNotes, [add] { add("GoToNotes"); });
        QObject::connect(&b, &SubToolbar::PlanChanged, [add](qint32 i) { add(QString("PlanChanged(%1)").arg(i)); });
        QObject::connect(&b, &SubToolbar::ResetQueryList, [add] { add("ResetQueryList"); });
        QObject::connect(&b, &SubToolbar::SearchRecord, [add] { add("SearchRecord"); });
        QObject::connect(&b, &SubToolbar::ShowHelp, [add](qint32 t) { add(QString("ShowHelp(%1)").arg(t)); });
        QObject::connect(&b, &SubToolbar::ShowTemplateSave, [add] { add("ShowTemplateSave"); });
        QObject::connect(&b, &SubToolbar::TemplateChange,
                         [add](const QString& n) { add(QString("TemplateChange(%1)").arg(n)); });
        QObject::connect(&b, &SubToolbar::ToGoBack, [add] { add("ToGoBack"); });
        QObject::connect(&b, &SubToolbar::ToGoNext, [add] { add("ToGoNext"); });
        QObject::connect(&b, &SubToolbar::ToGoToday, [add] { add("ToGoToday"); });
        QObject::connect(&b, &SubToolbar::ToSelectDate, [add] { add("ToSelectDate"); });
        QObject::connect(&b, &SubToolbar::UpdateTemplateList, [add] { add("UpdateTemplateList"); });
    }

    // A press and a release at the same point; returns whether the press was taken.
    bool click(int x, int y)
    {
        const bool taken = bar->Event_MouseDown(x, y);
        if (taken)
            bar->Event_MouseUp(x, y);
        return taken;
    }

    // Clicks the middle of a segment of the named item.
    void clickSegment(const QString& itemName, int segment)
    {
        auto item = bar->FindItem(itemName);
        ASSERT_TRUE(item) << itemName.toStdString();
        const auto& seg = *item->SegmentView.at(segment);
        ASSERT_TRUE(click(item->Left + seg.Left + seg.Width / 2, item->Top + item->Height / 2));
    }

    // Answers the bar's asking for the template list, as the main window does, with these names.
    void answerTemplateList(const QStringList& saved)
    {
        QObject::connect(bar.get(), &SubToolbar::UpdateTemplateList, [this, saved] {
            bar->ClearTemplateList();
            for (const QString& name : saved)
                bar->AddTemplateItem(name);
        });
    }

    QStringList names() const
    {
        QStringList out;
        for (const auto& item : bar->Item)
            out << item->Name;
        return out;
    }

    std::unique_ptr<SubToolbar> bar;
    QStringList events;

private:
    bool m_savedModuleSwitch = true;
};

inline void PrintTo(const QColor& c, std::ostream* os)
{
    *os << "QColor(" << c.red() << ", " << c.green() << ", " << c.blue() << ')';
}
