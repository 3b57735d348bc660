#pragma once

#include <QMainWindow>
#include <QPointer>

// The main window of the diary program.
class Window_main : public QMainWindow
{
    Q_OBJECT
public:
    explicit Window_main(QWidget* parent = nullptr);
    ~Window_main() override;

    // The single instance, or nullptr when none is open.
    static Window_main* instance();

private:
    static QPointer<Window_main> s_instance;
};
