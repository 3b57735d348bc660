#pragma once

#include <QWidget>

// The window that installs a downloaded new version.
class Window_install : public QWidget
{
    Q_OBJECT
public:
    explicit Window_install(QWidget* parent = nullptr);
    // Closes every open installer window.
    static void CloseAll();
};
