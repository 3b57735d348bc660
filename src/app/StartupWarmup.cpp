#include "app/StartupWarmup.h"

#include "controls/SubToolbar.h"

#include <QFont>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <fontconfig/fontconfig.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace StartupWarmup {

namespace {

enum class Stage { Waiting, Ready, Abandoned };

struct State
{
    std::mutex mutex;
    std::condition_variable changed;
    Stage stage = Stage::Waiting;
    // The application's own font, named on the event loop's thread: the thread makes fonts of
    // its own and never shares one with the window.
    QString applicationFamily;
    qreal applicationPoints = 0;
    std::thread fonts;

    // A run that ends through exit() (a library's handler of a lost connection calls it) destroys
    // this with the thread perhaps never joined: a joinable thread would abort the end.
    ~State()
    {
        {
            std::lock_guard lock(mutex);
            if (stage == Stage::Waiting)
                stage = Stage::Abandoned;
        }
        changed.notify_all();
        if (fonts.joinable())
            fonts.join();
    }
};

State& state()
{
    static State s;
    return s;
}

void warm(const QFont& font)
{
    const QFontMetrics metrics(font);
    (void)metrics.height();
}

void warmFonts()
{
    FcInit();
    State& s = state();
    QString family;
    qreal points = 0;
    {
        std::unique_lock lock(s.mutex);
        s.changed.wait(lock, [&] { return s.stage != Stage::Waiting; });
        if (s.stage == Stage::Abandoned)
            return;
        family = s.applicationFamily;
        points = s.applicationPoints;
    }
    // The widgets' font, then the bars' face at the size they use, plain and bold.
    QFont widgets(family);
    if (points > 0)
        widgets.setPointSizeF(points);
    warm(widgets);
    for (const bool bold : {false, true})
        warm(SubToolbar::BarFont(10, bold));
    // Done: the event loop joins the thread, which then lives no longer than its work.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { finish(); }, Qt::QueuedConnection);
}

} // namespace

void begin()
{
    State& s = state();
    if (s.fonts.joinable())
        return;
    {
        std::lock_guard lock(s.mutex);
        s.stage = Stage::Waiting;
    }
    s.fonts = std::thread(warmFonts);
}

void applicationReady()
{
    State& s = state();
    if (!s.fonts.joinable())
        return;
    const QFont font = QGuiApplication::font();
    {
        std::lock_guard lock(s.mutex);
        s.applicationFamily = font.family();
        s.applicationPoints = font.pointSizeF();
        s.stage = Stage::Ready;
    }
    s.changed.notify_all();
}

void finish()
{
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.stage == Stage::Waiting)
            s.stage = Stage::Abandoned;
    }
    s.changed.notify_all();
    if (s.fonts.joinable())
        s.fonts.join();
}

} // namespace StartupWarmup
