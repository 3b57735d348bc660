#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// What the Modules page shows when no module is visible: "There is no module available." and
// a button that raises CreateModules. It keeps its size (378 x 38); its host places it.
class NewModulesControl : public QWidget
{
    Q_OBJECT
public:
    explicit NewModulesControl(QWidget* parent = nullptr);

    QLabel* StaticText1 = nullptr;
    QPushButton* PushButton1 = nullptr;

Q_SIGNALS:
    void CreateModules();
};
