/*
 * Puts a real main window over the diary that the base fixture builds, so that tests drive the
 * search page by mouse clicks and combo box choices and read the result back as text. A test fills
 * criteria rows, clicks a toolbar segment and compares the listed days. The window lives from
 * set-up to tear-down, inside the lifetime of the global database.
 */
#pragma once

#include "IsolateFixture.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "controls/SubBarItemMac.h"
#include "controls/SubToolbar.h"
#include "isolate/QueryBox.h"
#include "isolate/QueryItem.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

// The main window on its Isolate page over the fixture diary.
class IsolatePageTest : public IsolateTest
{
protected:
    void SetUp() override
    {
        IsolateTest::SetUp();
        buildDiary();
        QueryItem::IDCount = 0;
        App::MainWindowLoaded = false;
        window = new Window_main;
        // Closing must not free the window, because TearDown deletes it through this pointer.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->VIsolate();
    }
    void TearDown() override
    {
        // The window goes first, while the database that the base tear-down resets still exists.
        delete window;
        IsolateTest::TearDown();
    }

    // A real click in the middle of a segment of a sub-toolbar item.
    void clickBar(const QString& itemName, int segment = 0)
    {
        auto item = window->SubBar->FindItem(itemName);
        ASSERT_TRUE(item) << itemName.toStdString();
        const auto& seg = *item->SegmentView.at(segment);
        // Segment offsets are relative to the item: Left 100, segment Left 20 and Width 40 give x
        // = 140.
        QTest::mouseClick(window->SubBar, Qt::LeftButton, {},
                          QPoint(item->Left + seg.Left + seg.Width / 2, item->Top + item->Height / 2));
    }

    QueryItem* row(int index) const { return window->QueryList()->QueryItems.at(index); }

    static void set(QueryItem* r, const QString& key, const QString& op, const QString& value,
                    const QString& item = QString())
    {
        // The field is found by its stored key, the other boxes by their exact visible text; a
        // text not found gives -1, which clears the selection.
        r->PpmField->setCurrentIndex(r->PpmField->findData(key));
        if (!item.isEmpty())
            r->PpmItem->setCurrentIndex(r->PpmItem->findText(item));
        r->PpmOperation->setCurrentIndex(r->PpmOperation->findText(op));
        r->PpmValue->setCurrentIndex(r->PpmValue->findText(value));
    }

    // The result rows' days, and their long dates.
    QString resultDays() const
    {
        QStringList out;
        for (int i = 0; i < window->ResultList()->topLevelItemCount(); ++i)
            out << window->ResultList()->topLevelItem(i)->data(0, Qt::UserRole).toString();
        // Days stay in list order, as in "2008-02-29 2010-01-01"; an empty list gives an empty
        // string.
        return out.join(' ');
    }

    Window_main* window = nullptr;
};
