#pragma once

#include <QPointer>
#include <QString>
#include <memory>

class Window_charts;
class Window_main;

// The charts window opened from the main window's toolbar on the measured diary, its views
// chosen from its title menu as a click does, and its page watched until the charts are drawn.
class ChartsWindowDriver
{
public:
    ChartsWindowDriver();
    ~ChartsWindowDriver();

    Window_charts& window();

    // Chooses the view of the title menu's item.
    void choose(const QString& item);
    // Forgets that the page was drawn, so that the next drawing can be waited for.
    void forgetDrawn();
    // Waits until the page shows its charts with `points` points in the first series (any number
    // when -1).
    void waitDrawn(qint64 points);

private:
    void js(const QString& script);

    std::unique_ptr<Window_main> m_main;
    QPointer<Window_charts> m_charts;
    qint64 m_points = -2;
    bool m_asking = false;
};
