#include "MouseDrag.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace MouseDrag {

namespace {

const char kPlatform[] = "minimal";

} // namespace

bool Delivers()
{
    return QGuiApplication::platformName() == QLatin1String(kPlatform);
}

void RunCurrentTestWhereDelivered()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    ASSERT_NE(info, nullptr);
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("%1:enable_fonts").arg(QLatin1String(kPlatform)));
    // The child runs this one test, whole, and writes no report over the parent's.
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_OUTPUT", "GTEST_REPEAT"})
        env.remove(QString::fromLatin1(name));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {filter});
    ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
    // A bound for a child that hangs, well inside the test's own time limit.
    const bool ended = child.waitForFinished(240000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
        << "the test on the " << kPlatform << " platform:\n"
        << output.toStdString();
    // A filter that matched nothing would pass without running anything.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

bool Drag(QAbstractItemView* view, const QPoint& from, const QPoint& to)
{
    // The events reach the view's window as the platform's do: the window hands them to the
    // widget under the pointer, and the drag's loop takes them from the window.
    QWidget* viewport = view->viewport();
    QWindow* window = viewport->window()->windowHandle();
    if (!window)
        return false;
    const auto inWindow = [viewport](const QPoint& p) { return viewport->mapTo(viewport->window(), p); };
    // A drag that ended waits for its deferred deletion; the step below looks for the new one.
    qDeleteAll(view->findChildren<QDrag*>());
    bool released = false;
    // Pending steps die with this scope: none runs after the drag has ended or never began.
    QObject scope;
    std::function<void()> finish = [&] {
        // The drag exists once the view has started it; until then the step waits its turn.
        if (!view->findChild<QDrag*>()) {
            QTimer::singleShot(0, &scope, finish);
            return;
        }
        QTest::mouseMove(window, inWindow(to));
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(to));
        released = true;
    };
    const int step = to.y() < from.y() ? -1 : 1;
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(from));
    QTest::mouseMove(window, inWindow(from + QPoint(0, step)));
    QTimer::singleShot(0, &scope, finish);
    // Past the drag distance: the view starts its drag, whose loop runs until the release.
    QTest::mouseMove(window, inWindow(from + QPoint(0, step * (QApplication::startDragDistance() + 2))));
    // The release the drag's loop held back reaches the window now.
    QCoreApplication::sendPostedEvents(window);
    return released;
}

} // namespace MouseDrag
