/*
 * Checks the contextual menu of a text field: which items are enabled for a given text, selection,
 * clipboard and read-only state, and what a chosen item does. items() fills a new menu for each
 * state, while a choice goes in either through a context-menu event answered from the dialogs list
 * or through a direct call with the caption.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

#include "MerTest.h"
#include "controls/TextFieldWithMenu.h"

class TextFieldWithMenuTest : public MerTest
{
protected:
    QMap<QString, bool> items()
    {
        QMenu menu;
        EXPECT_TRUE(field.ConstructContextualMenu(&menu));
        QMap<QString, bool> out;
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                out[a->text()] = a->isEnabled();
        return out;
    }
    TextFieldWithMenu field;
};

TEST_F(TextFieldWithMenuTest, EnablingRules)
{
    QApplication::clipboard()->clear();
    auto m = items();
    // QMap sorts its keys by character code, and the ampersand comes before the letters, so "Cu&t"
    // stands last whatever the order in the menu.
    EXPECT_EQ(m.keys(), (QStringList{"&Copy", "&Delete", "&Paste", "&Select All", "Cu&t"}));
    for (bool on : m)
        EXPECT_FALSE(on);

    QApplication::clipboard()->setText("x");
    m = items();
    EXPECT_TRUE(m["&Paste"]);
    EXPECT_FALSE(m["Cu&t"] || m["&Copy"] || m["&Delete"] || m["&Select All"]);

    field.setText("7 days");
    field.selectAll();
    m = items();
    EXPECT_TRUE(m["&Select All"]); // stays enabled with everything selected
    EXPECT_TRUE(m["Cu&t"] && m["&Copy"] && m["&Delete"]);

    field.setReadOnly(true);
    m = items();
    EXPECT_TRUE(m["&Copy"] && m["&Select All"]);
    EXPECT_FALSE(m["Cu&t"] || m["&Paste"] || m["&Delete"]);
}

TEST_F(TextFieldWithMenuTest, ChosenItemsActOnSelectionAndClipboard)
{
    QApplication::clipboard()->setText("keep");
    field.setText("hello world");
    field.setSelection(0, 6);
    dialogs.add(QStringLiteral("&Delete"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), field.mapToGlobal(QPoint(2, 2)));
    // Delete removes "hello " with its space and must leave the clipboard as it was.
    QApplication::sendEvent(&field, &event);
    EXPECT_EQ(field.text(), "world");
    EXPECT_EQ(QApplication::clipboard()->text(), "keep");
    EXPECT_EQ(dialogs.last().kind, "popup-menu");

    field.setSelection(0, 3);
    // False comes back although the cut was carried out, so the result does not tell of a failure.
    EXPECT_FALSE(field.ContextualMenuAction("Cu&t"));
    EXPECT_EQ(field.text(), "ld");
    EXPECT_EQ(QApplication::clipboard()->text(), "wor");

    field.ContextualMenuAction("&Select All");
    field.ContextualMenuAction("&Paste");
    EXPECT_EQ(field.text(), "wor");
}
