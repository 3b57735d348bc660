#pragma once

#include <QWidget>

// The grid of one module's records for a day.
class ModulesListBox : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};
