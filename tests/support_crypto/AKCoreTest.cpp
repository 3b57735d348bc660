/*
 * Tests the animation engine on a clock that the tests move by hand, so that frames, starts and
 * completions can be checked to the microsecond. The fixture injects the clock and a timer
 * factory; a test queues tasks, calls tick, which moves the clock and runs the engine once, and
 * usually goes on until AnimTimer is null, which means that no task is left. The engine's state is
 * shared by the whole process, so TearDown runs leftover tasks to their end before it takes the
 * clock away. The last two tests do without the fixture, and the final one waits for the real
 * timer.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QTest>
#include <QWidget>

#include "platform/Errors.h"
#include "platform/SysLog.h"
#include "support/AKCore.h"
#include "support/AKMoveTask.h"
#include "support/AKTimer.h"

using AKCore::AKRect;

namespace AKCore {
// GoogleTest finds this by the argument's namespace, so it has to stay in AKCore. It prints left
// before top, while CreateRect takes top, left, height, width.
void PrintTo(const AKRect& r, std::ostream* out)
{
    *out << "(" << r.Left << ", " << r.Top << ", " << r.Width << ", " << r.Height << ")";
}
} // namespace AKCore

namespace {

// Runs the engine on an injected clock and a timer that only ticks when the test says so.
class AKCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AKCore::SetClock([this] { return now; });
        AKCore::SetTimerFactory([this] {
            ++timersMade;
            return new AKTimer;
        });
    }

    void TearDown() override
    {
        // Each turn moves the clock by a second, as long as the longest animation here, so
        // leftover tasks finish quickly. The cap keeps a task that never completes from hanging
        // the run.
        for (int i = 0; i < 1000 && AKCore::AnimTimer(); ++i) {
            now += 1e6;
            AKCore::AnimTimer()->Action();
        }
        // Both functions hold `this`, so they must be gone before the fixture is destroyed.
        AKCore::SetClock({});
        AKCore::SetTimerFactory({});
        // These tests run no event loop, so objects left to deleteLater are deleted here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Advances the clock and runs one tick of the engine.
    void tick(double microseconds = 10000)
    {
        // The clock moves first, so a task that starts in this tick has the new `now` as its start
        // time.
        now += microseconds;
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(AKCore::AnimTimer(), nullptr);
        AKCore::AnimTimer()->Action();
    }

    // In microseconds. Whole numbers of this size are exact in a double, which is why the tests
    // may compare times for equality.
    double now = 1e9;
    int timersMade = 0;
};

// Fails in its first ordinary frame and counts as completed from then on, so the engine can finish
// with it. The flag is set before the throw, since nothing after the throw would run.
class ThrowingTask : public AKTask
{
public:
    explicit ThrowingTask(QObject* item) { SetItem(item); }
    bool HasCompleted() override { return thrown; }
    void Perform(bool lastFrame) override
    {
        if (!lastFrame && !thrown) {
            thrown = true;
            throw RuntimeException(QStringLiteral("frame failed"));
        }
    }
    bool thrown = false;
};

// Exposes what the engine keeps to itself.
class BareTask : public AKTask
{
public:
    using AKTask::Rand;
    using AKTask::SetItem;
};

} // namespace

TEST_F(AKCoreTest, AnimateGrowsAWindowLinearlyToTheExactTarget)
{
    QWidget window;
    window.setGeometry(50, 60, 300, 200);
    window.show();
    const AKRect start = AKCore::Bounds(&window);
    const AKRect target = AKCore::CreateRect(start.Top, start.Left, 385, start.Width);

    AKCore::Animate(&window, target, 0.25, 0);
    EXPECT_EQ(AKCore::Bounds(&window), start) << "Animate returns before the first frame";
    EXPECT_EQ(timersMade, 1);

    // A frame at most every 31,250 us: with 10 ms ticks, one every fourth tick.
    QList<qint32> heights;
    // Counts the starting tick too: one at 0 us and 25 more up to 250,000 us make 26.
    int ticks = 0;
    while (AKCore::AnimTimer()) {
        tick();
        ++ticks;
        // This local hides the fixture's clock within the loop; tick still moves the member.
        const AKRect now = AKCore::Bounds(&window);
        EXPECT_EQ(now.Left, start.Left);
        EXPECT_EQ(now.Top, start.Top);
        EXPECT_EQ(now.Width, start.Width);
        if (heights.isEmpty() || heights.last() != now.Height)
            heights.append(now.Height);
        ASSERT_LT(ticks, 100);
    }
    // The height grows by 185 over 250 ms, and frames fall at 0, 40, 80 ms and so on. At 40 ms it
    // is 200 + 185 * 40 / 250 = 229.6, shown as 230; the last step, from 378 to 385, is shorter
    // because the end comes 10 ms after the frame at 240 ms.
    EXPECT_EQ(heights, (QList<qint32>{200, 230, 259, 289, 318, 348, 378, 385}));
    EXPECT_EQ(ticks, 26) << "starts in the first tick, completes 250,000 us later";
    EXPECT_EQ(AKCore::Bounds(&window), target);
    EXPECT_TRUE(AKCore::Tasks().isEmpty());
}

TEST_F(AKCoreTest, ASecondRequestForTheSameWindowWaits)
{
    QWidget window;
    window.setGeometry(10, 10, 100, 100);
    window.show();
    const AKRect first = AKCore::CreateRect(10, 10, 200, 100);
    const AKRect second = AKCore::CreateRect(40, 30, 50, 60);

    AKCore::Animate(&window, first, 0.1, 0);
    tick();
    tick();
    AKCore::Animate(&window, second, 0.1, 1);
    ASSERT_EQ(AKCore::Tasks().size(), 1);
    // The second request hangs on the first task as its successor, so the engine's list still has
    // one entry.
    const std::shared_ptr<AKTask> queued = AKCore::Tasks().first()->NextTask();
    ASSERT_TRUE(queued);

    // The successor takes the first task's place in the list in the tick that completes the first,
    // but starts only in the tick after.
    while (AKCore::Tasks().first() != queued)
        tick();
    // The first task has drawn its final frame; the second has not started yet.
    EXPECT_EQ(AKCore::Bounds(&window), first);
    EXPECT_FALSE(queued->HasStarted());

    tick();
    EXPECT_EQ(queued->StartTime(), now);
    // The starting rectangle is read when the task starts, not when it is queued; otherwise the
    // window would jump back to where it was at the request.
    EXPECT_EQ(std::static_pointer_cast<AKMoveTask>(queued)->OriginalRect(), first);
    while (AKCore::AnimTimer())
        tick();
    EXPECT_EQ(AKCore::Bounds(&window), second);
}

TEST_F(AKCoreTest, WindowsAnimatedAtOnceRunSideBySide)
{
    QWidget a, b;
    a.setGeometry(0, 0, 100, 100);
    b.setGeometry(200, 0, 100, 100);
    AKCore::Animate(&a, AKCore::CreateRect(0, 0, 200, 100), 0.1, 0);
    tick();
    tick();
    AKCore::Animate(&b, AKCore::CreateRect(0, 200, 300, 100), 0.1, 0);
    ASSERT_EQ(AKCore::Tasks().size(), 2);
    // The first of the two ticks so far started this task, so it has run for 10,000 us here and
    // for 20,000 us after the next tick.
    const double startA = AKCore::Tasks().at(0)->StartTime();
    tick();
    EXPECT_EQ(AKCore::Tasks().at(1)->StartTime(), now);
    EXPECT_EQ(now - startA, 20000);

    // a completes 100,000 us after its own start, b 100,000 us after its own.
    while (AKCore::Tasks().size() == 2)
        tick();
    // The second window started 20,000 us later, so it is 80,000 us into its run and needs the two
    // further ticks below.
    EXPECT_EQ(now - startA, 100000);
    EXPECT_EQ(a.height(), 200);
    EXPECT_LT(b.height(), 300);
    EXPECT_GT(b.height(), 100);
    tick();
    tick();
    EXPECT_EQ(b.height(), 300);
    EXPECT_EQ(AKCore::AnimTimer(), nullptr);
}

TEST_F(AKCoreTest, TimerLivesWhileTasksRemain)
{
    QWidget window;
    AKCore::Animate(&window, AKCore::CreateRect(0, 0, 10, 10), 0.02, 0);
    AKTimer* timer = AKCore::AnimTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 10);
    EXPECT_FALSE(timer->isSingleShot());
    // Queued while the first task is pending, so the timer already running serves both.
    AKCore::Animate(&window, AKCore::CreateRect(0, 0, 20, 20), 0.02, 0);
    EXPECT_EQ(timersMade, 1);

    while (AKCore::AnimTimer())
        tick();
    EXPECT_EQ(AKCore::Bounds(&window), AKCore::CreateRect(0, 0, 20, 20));

    // The timer went away with the last task, so a new request has to make another.
    AKCore::Animate(&window, AKCore::CreateRect(0, 0, 30, 30), 0.02, 0);
    EXPECT_EQ(timersMade, 2);
}

TEST_F(AKCoreTest, CompletionAndFrameDueAtExactTimes)
{
    QWidget window;
    window.setGeometry(0, 0, 100, 100);
    auto task = std::make_shared<AKMoveTask>(&window, AKCore::CreateRect(0, 0, 200, 100), 0.1, 0);
    AKCore::Run(task);
    tick();
    const double firstFrame = task->LastFrameTime;
    EXPECT_EQ(firstFrame, now);
    // One microsecond short of the frame period of 31,250 us, so no frame is drawn.
    tick(31249);
    EXPECT_EQ(task->LastFrameTime, firstFrame);
    tick(1);
    EXPECT_EQ(task->LastFrameTime, now) << "a frame exactly one period later is due";
    // 31,250 of 100,000 us have passed: 100 + 100 * 0.3125 = 131.25, shown as 131.
    EXPECT_EQ(window.height(), 131);

    // Brings the run time to 99,999 us, the last moment at which the task must still be there.
    tick(100000 - 31250 - 1);
    EXPECT_FALSE(AKCore::Tasks().isEmpty());
    tick(1);
    EXPECT_EQ(task->RunTime(), 100000);
    EXPECT_TRUE(AKCore::Tasks().isEmpty());
    EXPECT_EQ(window.height(), 200);
}

TEST_F(AKCoreTest, ChainedTasksRunOneAfterAnother)
{
    QWidget control;
    control.setGeometry(0, 0, 10, 10);
    QList<std::shared_ptr<AKMoveTask>> chain;
    for (int i = 1; i <= 4; ++i) {
        chain.append(std::make_shared<AKMoveTask>(&control, AKCore::CreateRect(0, 0, 10 * i, 10), 0.05, 0));
        AKCore::Run(chain.last());
    }
    EXPECT_EQ(AKCore::Tasks().size(), 1);
    // Each new task for the same item goes to the end of the chain, not straight behind the
    // running one.
    EXPECT_EQ(chain[0]->NextTask(), chain[1]);
    EXPECT_EQ(chain[1]->NextTask(), chain[2]);

    while (AKCore::AnimTimer()) {
        tick();
        EXPECT_LE(AKCore::Tasks().size(), 1);
    }
    // Each completes 50,000 us after its start and the next starts in the following tick.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(chain[i]->StartTime() - chain[i - 1]->StartTime(), 60000) << i;
    EXPECT_EQ(control.height(), 40);
}

TEST_F(AKCoreTest, AFrameNeverLeavesTheCurveOrItsEnd)
{
    QWidget window;
    window.setGeometry(0, 0, 100, 100);
    const AKRect target = AKCore::CreateRect(20, 30, 150, 250);

    // Elapsed time past the end: the circular curve would take the root of a negative number.
    AKMoveTask late(&window, target, 0.25, 19);
    late.Start();
    now += 1e6;
    // Called directly, because the engine would have ended the task by now: 1,000,000 us have
    // passed of a duration of 250,000.
    late.Perform(false);
    EXPECT_EQ(AKCore::Bounds(&window), target);

    // A zero duration shows the target at once.
    window.setGeometry(0, 0, 100, 100);
    AKMoveTask instant(&window, target, 0, 23);
    instant.Start();
    // The clock has not moved since Start, so elapsed time and duration are both 0 and a plain
    // division would be 0 / 0.
    instant.Perform(false);
    EXPECT_EQ(AKCore::Bounds(&window), target);
    EXPECT_TRUE(instant.HasCompleted());
}

TEST_F(AKCoreTest, AWidgetDestroyedWhileAnimatedEndsItsTasks)
{
    auto* window = new QWidget;
    window->setGeometry(0, 0, 100, 100);
    window->show();
    AKCore::Animate(window, AKCore::CreateRect(0, 0, 100, 300), 1, 0);
    AKCore::Animate(window, AKCore::CreateRect(0, 0, 100, 50), 1, 0);
    tick();
    // One task is running and one is queued, each a second long. Both must end within the two
    // ticks below, without waiting for their time and without touching the deleted widget.
    delete window;

    // Another widget may now live at the same address: it is not taken for the destroyed one.
    QWidget other;
    other.setGeometry(5, 5, 5, 5);
    tick();
    tick();
    EXPECT_TRUE(AKCore::Tasks().isEmpty());
    EXPECT_EQ(AKCore::AnimTimer(), nullptr);
    EXPECT_EQ(AKCore::Bounds(&other), AKCore::CreateRect(5, 5, 5, 5));
}

TEST_F(AKCoreTest, ItemsThatAreNotWidgetsAreLeftAlone)
{
    QObject notAWidget;
    auto task = std::make_shared<AKMoveTask>(&notAWidget, AKCore::CreateRect(1, 2, 3, 4), 0.02, 0);
    // An item without a geometry reads as an empty rectangle, and setting one on it must do no
    // harm. The task still runs its time and leaves the engine.
    EXPECT_EQ(task->GetCurrentRect(), AKRect{});
    task->SetRectNow(AKCore::CreateRect(1, 2, 3, 4));
    AKCore::Run(task);
    tick();
    EXPECT_EQ(task->OriginalRect(), AKRect{});
    while (AKCore::AnimTimer())
        tick();
}

TEST_F(AKCoreTest, ErrorsOfTasks)
{
    // Gives an empty string when nothing is thrown, so a missing exception fails the comparison;
    // an exception of another type escapes and fails the test.
    auto messageOf = [](auto call) {
        try {
            call();
        } catch (const NilObjectException& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(messageOf([] { AKMoveTask task(nullptr); }),
              QStringLiteral("AKTask must receive a non-nil item to animate."));

    QObject item;
    BareTask bare;
    bare.SetItem(&item);
    EXPECT_EQ(messageOf([&] { bare.SetItem(nullptr); }),
              QStringLiteral("AKTask must receive a non-nil item to animate."));
    // A refused item leaves the earlier one in place.
    EXPECT_EQ(bare.Item(), &item);
    EXPECT_EQ(messageOf([&] { bare.HasCompleted(); }),
              QStringLiteral("Subclasses of AKTask must override the HasCompleted method."));
    EXPECT_EQ(messageOf([&] { bare.Perform(false); }),
              QStringLiteral("Subclasses of AKTask must override the Perform method."));
}

TEST_F(AKCoreTest, IdentifiersAndRand)
{
    QObject item;
    AKMoveTask a(&item), b(&item);
    // Null compares below any task, and a task equals itself.
    EXPECT_EQ(a.Operator_Compare(nullptr), 1);
    EXPECT_EQ(a.Operator_Compare(&a), 0);
    EXPECT_EQ(a.Operator_Compare(&b), -1);
    EXPECT_NE(a.UniqueID(), b.UniqueID());

    QSet<qint32> drawn;
    for (int i = 0; i < 1000; ++i)
        drawn.insert(BareTask::Rand(0, 9));
    // Both bounds can be drawn. With even chances, a given value stays out of 1000 draws with
    // probability 0.9^1000, so a miss points to the range and not to bad luck.
    EXPECT_EQ(drawn, (QSet<qint32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(AKCoreRectTest, CreateRectAndBounds)
{
    // Four different values, so that two swapped arguments would show.
    const AKRect rect = AKCore::CreateRect(10, 20, 30, 40);
    EXPECT_EQ(rect.Left, 20);
    EXPECT_EQ(rect.Top, 10);
    EXPECT_EQ(rect.Width, 40);
    EXPECT_EQ(rect.Height, 30);
    EXPECT_EQ(AKCore::FramePeriod(), 31250);

    // Size first, then position.
    QWidget window;
    window.resize(200, 200);
    QWidget control(&window);
    control.setGeometry(1, 1, 10, 10);
    // Shown before the bounds are set, because Qt holds back the move and resize events of a
    // hidden widget until it is shown.
    window.show();
    struct Recorder : QObject
    {
        QList<QEvent::Type> events;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Move || e->type() == QEvent::Resize)
                events.append(e->type());
            // Lets the event go on to the widget; the filter only takes note.
            return false;
        }
    } recorder;
    control.installEventFilter(&recorder);
    AKCore::SetBounds(&control, rect);
    EXPECT_EQ(recorder.events, (QList<QEvent::Type>{QEvent::Resize, QEvent::Move}));
    EXPECT_EQ(AKCore::Bounds(&control), rect);
}

TEST(AKTimerTest, AnErrorInAFrameSkipsTheRestOfTheTick)
{
    QStringList logged;
    SysLog::setObserver([&](int, const QString& text) { logged.append(text); });
    QObject item;
    auto task = std::make_shared<ThrowingTask>(&item);
    AKCore::Run(task);
    // Here the event loop drives the engine through its own timer. The task throws in one tick,
    // and the timer has to survive that for a later tick to find the task completed and let the
    // timer go.
    EXPECT_TRUE(QTest::qWaitFor([] { return AKCore::AnimTimer() == nullptr; }, 2000));
    // The observer refers to the local list, so it must be removed before the test returns.
    SysLog::setObserver(nullptr);
    EXPECT_TRUE(task->thrown);
    EXPECT_EQ(AKCore::AnimTimer(), nullptr);
    EXPECT_TRUE(logged.join(QLatin1Char('\n')).contains(QStringLiteral("frame failed")));
}
