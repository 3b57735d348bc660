#pragma once

#include <QPointer>
#include <QWidget>

// The charts window (one instance).
class Window_charts : public QWidget
{
    Q_OBJECT
public:
    explicit Window_charts(QWidget* parent = nullptr);
    ~Window_charts() override;

    // The open charts window, or a new one.
    static Window_charts* instance();
    static Window_charts* existing();

    // Recomputes the range (from the main window's day when fromMain) and shows the window.
    void Reset(bool fromMain);

private:
    static QPointer<Window_charts> s_instance;
};
