#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// What the Modules page shows when no module is visible: "There is no module available." and
// a button that raises CreateModules.
class NewModulesControl : public QWidget
{
    Q_OBJECT
public:
    explicit NewModulesControl(QWidget* parent = nullptr);

    QLabel* StNoModule = nullptr;
    QPushButton* PbnCreate = nullptr;

Q_SIGNALS:
    void CreateModules();
};
