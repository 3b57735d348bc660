/*
 * Tests the progress window shown while a PDF is written and the listener that feeds it. The
 * listener turns a fraction from 0 to 1 into a bar value and a status text, and hides the window
 * at 1. The window is one shared instance, so its state carries from test to test unless it is
 * reset. While shown within an owner window it keeps that owner open, and when activated it
 * records the owner in App.
 */
#include <QTest>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QSignalSpy>

#include "MerTest.h"
#include "app/App.h"
#include "platform/PDFDocumentWriter.h"
#include "platform/PDFGraphics.h"
#include "report/PDFListener.h"
#include "report/Window_progress.h"

class PDFListenerTest : public MerTest
{
protected:
    void TearDown() override
    {
        // Hides the shared window and empties its bar, so that the next test does not start with a
        // visible sheet or an old value.
        if (Window_progress* w = Window_progress::Instance()) {
            w->hide();
            w->ProgBar->setValue(0);
        }
        MerTest::TearDown();
    }
};

TEST_F(PDFListenerTest, ProgressSheetLayout)
{
    Window_progress* w = Window_progress::Instance();
    EXPECT_EQ(Window_progress::Instance(), w);
    EXPECT_EQ(w->windowTitle(), "Progress");
    EXPECT_EQ(w->size(), QSize(380, 81));
    EXPECT_EQ(w->SttStatus->text(), "Gathering information...");
    EXPECT_EQ(w->SttStatus->geometry(), QRect(20, 14, 348, 20));
    EXPECT_EQ(w->ProgBar->geometry(), QRect(20, 41, 340, 20));
    EXPECT_EQ(w->ProgBar->maximum(), 100);
}

TEST_F(PDFListenerTest, DrivesTheSheet)
{
    QMainWindow owner;
    owner.show();
    Window_progress* w = Window_progress::Instance();
    w->ShowWithin(&owner);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(Window_progress::IsShowing());
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);

    PDFListener listener;
    listener.Prog = w->ProgBar;
    listener.SttStatus = w->SttStatus;
    // A value other than 0, so that the reset by the first update can be seen.
    w->ProgBar->setValue(37);
    EXPECT_FALSE(listener.UpdateProgress(0.0));
    EXPECT_EQ(w->ProgBar->value(), 0);
    EXPECT_EQ(w->SttStatus->text(), "Writing out the PDF file...");
    // Percentages are rounded to the nearest: 0.126 is 12.6 and shows 13, 0.999 is 99.9 and shows
    // 100. A bar at 100 does not hide the sheet; the fraction 1.0 does.
    const struct
    {
        double fraction;
        int value;
    } cases[] = {{0.5, 50}, {0.004, 0}, {0.126, 13}, {0.999, 100}};
    for (const auto& c : cases) {
        EXPECT_FALSE(listener.UpdateProgress(c.fraction));
        EXPECT_EQ(w->ProgBar->value(), c.value) << c.fraction;
    }

    // While the sheet shows, its owner does not close.
    EXPECT_FALSE(owner.close());
    EXPECT_TRUE(owner.isVisible());

    // The final update hides the sheet without writing to the bar, so 64 stays.
    w->ProgBar->setValue(64);
    EXPECT_FALSE(listener.UpdateProgress(1.0));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->ProgBar->value(), 64);
    EXPECT_FALSE(Window_progress::IsShowing());
    EXPECT_TRUE(owner.close());
}

TEST_F(PDFListenerTest, WithoutControlsOnlyErrorsShow)
{
    // Both controls are left unset, and the listener has to work without them.
    PDFListener bare;
    for (double f : {0.0, 0.3, 1.0})
        EXPECT_FALSE(bare.UpdateProgress(f));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    QLabel status;
    PDFListener textOnly;
    textOnly.SttStatus = &status;
    textOnly.UpdateProgress(0.4);
    EXPECT_EQ(status.text(), "Writing out the PDF file...");

    // A write that fails shows the writer's message and nothing else.
    PDFGraphics doc(612, 792);
    PDFDocumentWriter writer;
    writer.SourceDocument = &doc;
    EXPECT_FALSE(writer.WriteToFile(home() + "/no/such/folder/x.pdf", &bare));
    // The list was empty before the write, so this message comes from the failure.
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].message.contains("x.pdf")) << dialogs.shown[0].message.toStdString();
}

TEST_F(PDFListenerTest, SheetRecordsTheWindowItShowsWithin)
{
    QMainWindow owner;
    owner.show();
    Window_progress* w = Window_progress::Instance();
    App::MainWindowLoaded = false;
    w->ShowWithin(&owner);
    QApplication::setActiveWindow(w);
    // Activation arrives through the event loop, so it is waited for, not checked at once.
    QTRY_VERIFY(w->isActiveWindow());
    EXPECT_EQ(App::ActivedNoSheetWindow.data(), &owner);

    // Deactivating leaves another window's record alone.
    QWidget other;
    App::ActivedNoSheetWindow = &other;
    QApplication::setActiveWindow(&owner);
    QTRY_VERIFY(!w->isActiveWindow());
    EXPECT_EQ(App::ActivedNoSheetWindow.data(), &other);
    // The record outlasts the test while the window it names does not, so it is cleared here.
    App::ActivedNoSheetWindow = nullptr;
}
