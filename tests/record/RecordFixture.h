#pragma once

#include "MerTest.h"
#include "OldDiaryFiles.h"

#include "app/App.h"
#include "app/MenuBar_main.h"
#include "app/ToolbarDelegate.h"
#include "app/Window_main.h"
#include "controls/SubToolbar.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "platform/SqlDatabase.h"
#include "platform/SysLog.h"
#include "record/CoreDataShared.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

// A fresh diary behind GlobalFunctions::db, and the main window on it when a test opens one.
class RecordTest : public MerTest
{
public:
    void SetUp() override
    {
        MerTest::SetUp();
        reset();
        GlobalFunctions::TurnOnModule = false;
        QDir().mkpath(supportPath());
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        GlobalFunctions::DBBackFilePath = supportPath();
        App::MainWindowLoaded = false;
        SysLog::setObserver([this](int, const QString& text) { log << text; });
        KestrinAssert::setQuitHandler([](int) {});
    }
    void TearDown() override
    {
        closeWindow();
        SysLog::setObserver(nullptr);
        KestrinAssert::setQuitHandler(nullptr);
        reset();
        MerTest::TearDown();
    }
    static void reset()
    {
        GlobalFunctions::db.reset();
        GlobalFunctions::FPath.clear();
        GlobalFunctions::UserDefinedFilePath.clear();
        GlobalFunctions::DBBackFilePath.clear();
        GlobalFunctions::UnreachableDatabaseFolder.clear();
        GlobalFunctions::NoBackupTold = false;
        AppShared::EndingRun = false;
        for (int type : {0, 1, 2}) {
            CoreDataShared::Group group = CoreDataShared::GroupOf(type);
            group.Items.clear();
            group.Values.clear();
            group.Index.clear();
        }
    }

    // Opens the main window on the diary, as the start-up does.
    Window_main* open()
    {
        window = new Window_main;
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }
    void closeWindow()
    {
        delete window;
        window = nullptr;
    }
    // Quits and starts again: the window closes (saving as it does), the database object is made
    // anew from the file and a new window opens on it.
    void restart()
    {
        window->close();
        closeWindow();
        GlobalFunctions::db = std::make_unique<MerDatabase>();
        open();
    }

    QString dbFile() const { return GlobalFunctions::DatabaseFilePath(); }
    void exec(const QStringList& statements) { ASSERT_TRUE(OldDiaryFiles::run(dbFile(), statements)); }
    // The first column of the query's first row, "<no row>" when there is none.
    QString value(const QString& sql, const QVariantList& values = {})
    {
        SqlDatabase conn(dbFile());
        if (!conn.Connect())
            return QStringLiteral("<no connection>");
        auto rs = conn.SQLSelect(sql, values);
        const QString v = (rs && !rs->IsEOF()) ? rs->IdxField(1).StringValue() : QStringLiteral("<no row>");
        conn.Close();
        return v;
    }
    // Every row of a query, its columns joined by "|".
    QStringList rows(const QString& sql, const QVariantList& values = {}) { return rowsOf(dbFile(), sql, values); }
    static QStringList rowsOf(const QString& file, const QString& sql, const QVariantList& values = {})
    {
        QStringList out;
        SqlDatabase conn(file);
        if (!conn.Connect())
            return out;
        if (auto rs = conn.SQLSelect(sql, values))
            for (; !rs->IsEOF(); rs->MoveNext()) {
                QStringList cells;
                for (int c = 1; c <= rs->FieldCount(); ++c)
                    cells << rs->IdxField(c).StringValue();
                out << cells.join(QLatin1Char('|'));
            }
        conn.Close();
        return out;
    }
    // A recorded day with the given mood and notes (the other measures not entered).
    void addDay(const QString& day, int mood = 5, const QString& notes = QString())
    {
        exec({QStringLiteral("INSERT INTO Merdate (DatMerrowin, intFelt, IntThingsWent, IntSleepQuality, "
                             "IntSleepHours, IntExercise, intmedications, TxtNotes, Demo) VALUES ('%1', %2, 0, 0, "
                             "NULL, -1, 3, '%3', 1)")
                  .arg(day)
                  .arg(mood)
                  .arg(QString(notes).replace(QLatin1Char('\''), QStringLiteral("''")))});
    }

    // Clicks the middle of a segment of the named item of the sub-toolbar.
    void clickBar(const QString& itemName, int segment)
    {
        auto item = window->SubBar->FindItem(itemName);
        ASSERT_TRUE(item) << itemName.toStdString();
        const auto& seg = *item->SegmentView.at(segment);
        QTest::mouseClick(window->SubBar, Qt::LeftButton, {},
                          QPoint(item->Left + seg.Left + seg.Width / 2, item->Top + item->Height / 2));
    }

    // The cell editor that a list has open, or nullptr.
    static QLineEdit* openEditor(QAbstractItemView* list)
    {
        for (QLineEdit* editor : list->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    // Types into the open cell editor and ends the edit with Return, as the user does.
    static void typeInCell(QAbstractItemView* list, const QString& text)
    {
        QLineEdit* editor = openEditor(list);
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the list takes the text from the event loop
    }

    // A double click as the window system delivers it: press, release, double click, release.
    static void doubleClick(QWidget* widget, const QPoint& at)
    {
        QTest::mousePress(widget, Qt::LeftButton, {}, at);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(widget, &dbl);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    }

    // The toolbar and the View menu show the page: the toolbar's mode and its pushed button, and
    // the menu's check mark, are those of the page (the Record ones for the three record pages).
    void expectToolbarAndMenuShow(int page) const
    {
        const int mode = page == 2 ? 1 : page == 3 ? 2 : page == 4 ? 3 : 0;
        EXPECT_EQ(window->TlbAgent->Mode(), mode);
        const QAction* buttons[] = {window->TlbAgent->itmRecord, window->TlbAgent->itmReport,
                                    window->TlbAgent->itmIsolate, window->TlbAgent->itmPlan};
        const char* items[] = {"ViewRecord", "ViewReport", "ViewIsolate", "ViewPlan"};
        for (int m = 0; m < 4; ++m) {
            EXPECT_EQ(buttons[m]->isChecked(), m == mode) << items[m];
            EXPECT_EQ(MenuBar_main::instance()->item(QLatin1String(items[m]))->isChecked(), m == mode) << items[m];
        }
        EXPECT_FALSE(MenuBar_main::instance()->item(QStringLiteral("ViewCharts"))->isChecked());
    }

    QStringList messages() const
    {
        QStringList out;
        for (const Dialogs::Shown& s : dialogs.shown)
            out << s.message;
        return out;
    }

    Window_main* window = nullptr;
    QStringList log;
};
