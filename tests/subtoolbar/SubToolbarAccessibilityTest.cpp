/*
 * Checks the bar as assistive technology sees it: the role, name, value and checked state of each
 * drawn part, and the actions it offers. The first test walks through the pages and compares the
 * leading children of the bar's accessible interface with a table. The second triggers actions on
 * children found by name and reads the fixture's event log, so an action must end in the same
 * signal as a click. Children are looked up again after a page change, because each page has its
 * own parts.
 */
#include <QAccessible>

#include "SubToolbarFixture.h"
#include "platform/Date.h"

namespace {

struct Element
{
    QAccessible::Role role;
    QString name;
    QString value = QString();
    bool checked = false;
};

// Lets EXPECT_EQ compare whole lists of elements.
inline bool operator==(const Element& a, const Element& b)
{
    return a.role == b.role && a.name == b.name && a.value == b.value && a.checked == b.checked;
}

// GoogleTest finds this by its argument type and uses it in failure messages. The switch back to
// std::dec matters because std::hex would otherwise stay in force on the stream.
inline void PrintTo(const Element& e, std::ostream* os)
{
    *os << "{role 0x" << std::hex << int(e.role) << std::dec << ", \"" << e.name.toStdString() << "\", \""
        << e.value.toStdString() << "\"" << (e.checked ? ", checked" : "") << "}";
}

// The bar's drawn parts as assistive technology reads them: its first children (the control
// copies that the bar keeps hidden follow them).
QList<Element> drawnChildren(QAccessibleInterface* bar, int count)
{
    // If the bar has fewer children than asked for, the list comes out shorter and the comparison
    // fails, without asking for a child that isn't there.
    QList<Element> out;
    for (int i = 0; i < count && i < bar->childCount(); ++i) {
        QAccessibleInterface* c = bar->child(i);
        out.append({c->role(), c->text(QAccessible::Name), c->text(QAccessible::Value), bool(c->state().checked)});
    }
    return out;
}

// Returns the first child with this name, or null. The order matters on page 3, where "Match"
// names both a caption and its drop-down: the caption comes first and is the one found.
QAccessibleInterface* childNamed(QAccessibleInterface* parent, const QString& name)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (QAccessibleInterface* c = parent->child(i); c && c->text(QAccessible::Name) == name)
            return c;
    return nullptr;
}

} // namespace

TEST_F(SubToolbarTest, EveryPageNamesItsDrawnSegmentsForAssistiveTechnology)
{
    const QString today = Date().LongDate();
    bar->setFromDateText(QStringLiteral("Monday, March 1, 2010"));
    // The end date is today, which is why "End Date: Today" is expected to be checked on page 2.
    // The start date lies in the past, so its Today button is not.
    bar->setToDateText(today);
    const auto button = QAccessible::PushButton;
    const auto text = QAccessible::StaticText;
    const auto combo = QAccessible::ComboBox;
    const auto radio = QAccessible::RadioButton;
    const struct
    {
        int mode;
        QList<Element> elements;
    } pages[] = {
        {0,
         {{button, "Previous Day"},
          {button, "Monday, March 1, 2010"},
          {button, "Next Day"},
          {button, "Calendar"},
          {button, "Today"},
          {radio, "Main Entries", {}, true},
          {radio, "Notes"}}},
        {2,
         {{button, "Start Date: Previous Day"},
          {button, "Monday, March 1, 2010"},
          {button, "Start Date: Next Day"},
          {button, "Start Date: Calendar"},
          {button, "Start Date: Today"},
          {button, "End Date: Today", {}, true},
          {button, "End Date: Calendar"},
          {button, "End Date: Previous Day"},
          {button, today},
          {button, "End Date: Next Day"},
          {button, "Help"}}},
        {3,
         {{button, "Help"},
          {text, "Match"},
          {combo, "Match", "All"},
          {text, "Initial Order"},
          {combo, "Initial Order", "Ascending"},
          {text, "Template"},
          {combo, "Template"},
          {button, "Save..."},
          {button, "Search"},
          {button, "Reset"}}},
        {4, {{button, "Help"}, {combo, "Plan Section", "All"}}},
        {5,
         {{button, "Previous Day"},
          {button, "Monday, March 1, 2010"},
          {button, "Next Day"},
          {button, "Calendar"},
          {button, "Today"},
          {radio, "Main Entries"},
          {radio, "Notes", {}, true}}},
    };
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar.get());
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::ToolBar);
    EXPECT_EQ(iface->text(QAccessible::Name), "Sub-toolbar");
    for (const auto& page : pages) {
        SCOPED_TRACE(page.mode);
        bar->setMode(page.mode);
        const QList<Element> shown = drawnChildren(iface, int(page.elements.size()));
        EXPECT_EQ(shown, page.elements);
        // Each part is where it is drawn: the bar finds it there, and it knows its parent.
        for (int i = 0; i < page.elements.size(); ++i) {
            QAccessibleInterface* c = iface->child(i);
            ASSERT_TRUE(c && c->isValid());
            // rect() and childAt() both use screen coordinates, so the centre can be passed on as
            // it is. The comparison is by pointer, so the bar has to hand out the same interface
            // object for a part each time.
            EXPECT_EQ(iface->childAt(c->rect().center().x(), c->rect().center().y()), c);
            EXPECT_EQ(iface->indexOfChild(c), i);
            EXPECT_EQ(c->parent(), iface);
        }
    }
}

TEST_F(SubToolbarTest, ActionsOfThePartsDoWhatTheirClicksDo)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar.get());
    ASSERT_TRUE(iface);
    // An ASSERT inside this lambda leaves only the lambda, so the test goes on after a failed
    // press and the log comparison below fails as well.
    const auto press = [&](const QString& name) {
        QAccessibleInterface* c = childNamed(iface, name);
        ASSERT_TRUE(c) << name.toStdString();
        ASSERT_TRUE(c->actionInterface()) << name.toStdString();
        c->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    bar->setMode(0);
    bar->setFromDateText(QStringLiteral("Monday, March 1, 2010"));
    press("Previous Day");
    press("Monday, March 1, 2010");
    press("Next Day");
    press("Today");
    press("Notes");
    // Page 3 asks for the template list when it is set, which puts UpdateTemplateList in the
    // middle of the expected log.
    bar->setMode(3);
    press("Search");
    press("Help");
    EXPECT_EQ(events, QStringList({"FromGoBack", "FromSelectDate", "FromGoNext", "FromGoToday", "GoToNotes",
                                   "UpdateTemplateList", "SearchRecord", "ShowHelp(6)"}));

    // A caption has no action; a drop-down opens its menu, and shows the choice as its value.
    EXPECT_FALSE(childNamed(iface, "Match")->actionInterface());
    bar->setMode(4);
    QAccessibleInterface* plan = childNamed(iface, "Plan Section");
    ASSERT_TRUE(plan && plan->actionInterface());
    EXPECT_EQ(plan->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::showMenuAction()});
    // The answer must be queued before the menu opens. Index 2 is the entry "Triggers", which then
    // becomes the value of the drop-down.
    dialogs.add(2);
    plan->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(events.last(), "PlanChanged(2)");
    EXPECT_EQ(plan->text(QAccessible::Value), "Triggers");

    // A disabled segment says so and offers nothing.
    bar->setMode(0);
    // Segment 2 of this group is the arrow to the next day. Only its flag is changed; the item is
    // not rebuilt.
    bar->FindItem("FromItemsGroup")->SegmentView[2]->Enabled = false;
    QAccessibleInterface* next = childNamed(iface, "Next Day");
    EXPECT_TRUE(next->state().disabled);
    events.clear();
    // The action is called although none is offered, since a client may do so anyway; no event may
    // follow.
    next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(next->actionInterface()->actionNames().isEmpty());
    EXPECT_TRUE(events.isEmpty());
}
