#pragma once

#include <QToolBar>

// The main window's toolbar; it starts with one placeholder button that the toolbar
// delegate removes when it fills the bar.
class Toolbar_main : public QToolBar
{
    Q_OBJECT
public:
    explicit Toolbar_main(QWidget* parent = nullptr);

    QAction* ToolItem1 = nullptr;
};
