#pragma once

#include <QWidget>

// The modules page's placeholder when no module exists.
class NewModulesControl : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    void CreateModules();
};
