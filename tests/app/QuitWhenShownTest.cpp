#include "app/QuitWhenShown.h"
#include "MerTest.h"
#include "ScreenRun.h"
#include "app/App.h"
#include "app/Window_main.h"
#include "app/Window_splash.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"

#include <QFile>
#include <QLockFile>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class QuitWhenShownTest : public MerTest
{
protected:
    void SetUp() override
    {
        MerTest::SetUp();
        m_randomDraw = App::RandomDraw;
    }
    void TearDown() override
    {
        qunsetenv("MERROWIN_QUIT_WHEN_SHOWN");
        App::RandomDraw = m_randomDraw;
        App::StepObserver = nullptr;
        App::RaiseServer.reset();
        App::Mu.reset();
        GlobalFunctions::db.reset();
        MerTest::TearDown();
    }

private:
    std::function<int()> m_randomDraw;
};

} // namespace

TEST_F(QuitWhenShownTest, ClosesAShownWindowOnlyWhenAsked)
{
    for (const char* value : {"", "0", "1"}) {
        qputenv("MERROWIN_QUIT_WHEN_SHOWN", value);
        const bool asked = QByteArray(value) == "1";
        QPointer<QMainWindow> window = new QMainWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QuitWhenShown::arm(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << value;
        if (asked) {
            QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
        } else {
            // A close queued when the window was shown would run before a job queued now.
            bool ran = false;
            QTimer::singleShot(0, [&ran] { ran = true; });
            ASSERT_TRUE(QTest::qWaitFor([&ran] { return ran; }, 5000)) << value;
            ASSERT_FALSE(window.isNull()) << value;
            EXPECT_TRUE(window->isVisible()) << value;
            delete window;
        }
    }
}

// In a test program of its own: the libraries it finds mapped are also those of the tests that
// ran before it in this one (a PDF made by another test brings the PDF layer's).
TEST_F(QuitWhenShownTest, TimedStartUpGoesStraightToTheMainWindowAndClosesIt)
{
    if (!ScreenRun::onOwnScreen())
        return ScreenRun::runOnScreen(home(), QSize(1280, 1024));
    qputenv("MERROWIN_QUIT_WHEN_SHOWN", "1");
    App::RandomDraw = [] { return 5; }; // the draw that shows the splash window first
    QStringList steps;
    App::StepObserver = [&steps](const QString& s) { steps << s; };
    ASSERT_TRUE(App::Event_Open());
    EXPECT_EQ(steps.last(), "ShowMainWindow");
    EXPECT_FALSE(Window_splash::existing());
    QPointer<Window_main> window = Window_main::instance();
    ASSERT_TRUE(window);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);

    // Nothing on the way to the window needs the PDF layer's libraries: they come with a PDF.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"/libcairo.so", "/libpango-1.0.so", "/libpangocairo-1.0.so", "/libgobject-2.0.so"})
        EXPECT_FALSE(mapped.contains(library)) << library;
}
