/*
 * Opens the main window and, through its VCharts handler, the charts window, then steers that
 * window and watches its web page. The page is polled with asynchronous JavaScript, and each
 * answer lands in m_points, where -2 stands for a page not yet drawn. To wait for a redraw, call
 * forgetDrawn, then choose, then waitDrawn; without the first call the previous drawing can
 * satisfy the wait. Failures are thrown as BenchFailure.
 */
#include "ChartsWindowDriver.h"

#include "FigureTools.h"
#include "Figures.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "charts/ChartsShared.h"
#include "charts/ChartsWebView.h"
#include "charts/Window_charts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>

namespace {
constexpr int kDrawTimeoutMs = 300000;
} // namespace

ChartsWindowDriver::ChartsWindowDriver()
{
    ChartsShared::FirstTimeShowCharts = false; // no first-time alert over the measurement
    if (!ChartsShared::UpdateAnyCharts())
        throw BenchFailure(QStringLiteral("The chart component could not be installed."));
    App::MainWindowLoaded = false;
    m_main = std::make_unique<Window_main>();
    // The unique_ptr owns the window, so closing it must not delete it as well.
    m_main->setAttribute(Qt::WA_DeleteOnClose, false);
    m_main->show();
    m_main->VCharts(nullptr);
    m_charts = Window_charts::existing();
    if (!m_charts)
        throw BenchFailure(QStringLiteral("The charts window did not open."));
    m_charts->setAttribute(Qt::WA_DeleteOnClose, false);
    m_charts->resize(1000, 600);
    m_charts->TimerRefresh->stop();
    waitDrawn(-1);
}

ChartsWindowDriver::~ChartsWindowDriver()
{
    // The QPointer is null if the window is already gone, which makes this delete harmless.
    delete m_charts.data();
    m_main->IsChange = false;
    m_main.reset();
    QApplication::processEvents();
}

Window_charts& ChartsWindowDriver::window()
{
    return *m_charts;
}

void ChartsWindowDriver::choose(const QString& item)
{
    for (QAction* action : m_charts->BbnTitle->menu()->actions()) {
        if (action->text() == item) {
            action->trigger();
            return;
        }
    }
    throw BenchFailure(QStringLiteral("The charts window has no view \"%1\".").arg(item));
}

void ChartsWindowDriver::forgetDrawn()
{
    m_points = -2;
    js(QStringLiteral("window.merrowinCharts && (window.merrowinCharts.ready = false)"));
}

void ChartsWindowDriver::waitDrawn(qint64 points)
{
    const bool drawn = FigureTools::waitFor(
        [&] {
            // Keeps one question outstanding at a time: the predicate runs repeatedly, while the
            // answer arrives later.
            if (!m_asking) {
                m_asking = true;
                FigureTools::engineOf(m_charts->ChartsViewer)->page()->runJavaScript(
                    QStringLiteral("window.merrowinCharts && window.merrowinCharts.ready && "
                                   "window.merrowinCharts.charts.length > 0 ? "
                                   "window.merrowinCharts.charts[0].series[0].points : -2"),
                    [this](const QVariant& v) {
                        m_points = v.toLongLong();
                        m_asking = false;
                    });
            }
            // With -1, a count of 0 or more passes but -2 does not; with 500, only 500 passes.
            return points < 0 ? m_points >= 0 : m_points == points;
        },
        kDrawTimeoutMs);
    // A late answer would overwrite the -2 that forgetDrawn sets.
    FigureTools::waitFor([&] { return !m_asking; }, kDrawTimeoutMs);
    if (!drawn)
        throw BenchFailure(QStringLiteral("The charts were not drawn (%1 points of %2).").arg(m_points).arg(points));
}

void ChartsWindowDriver::js(const QString& script)
{
    bool done = false;
    FigureTools::engineOf(m_charts->ChartsViewer)->page()->runJavaScript(script, [&](const QVariant&) { done = true; });
    FigureTools::waitFor([&] { return done; }, kDrawTimeoutMs);
}
