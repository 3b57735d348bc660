#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

// Control-based isolate bar: Match, Initial Order and template pop-ups with Save..., Search
// and Reset.
class IsolateSubBarWin : public QWidget
{
    Q_OBJECT
public:
    explicit IsolateSubBarWin(QWidget* parent = nullptr);

    // Runs the Open handlers of the panel's controls (the template pop-up asks for its list).
    void Open();

    QLabel* SttMatch = nullptr;
    QComboBox* PpmMatch = nullptr;
    QLabel* StaticText2 = nullptr;
    QComboBox* PpmOrder = nullptr;
    QLabel* StaticText1 = nullptr;
    QComboBox* PpmTemplate = nullptr;
    QPushButton* BtnSaveTem = nullptr;
    QPushButton* BtnSearch = nullptr;
    QPushButton* BtnReset = nullptr;

Q_SIGNALS:
    void InitTemplateList();
    void ResetClick();
    void SaveTemplate();
    void SearchClick();
    void TemplateChange(const QString& name);

private:
    void PpmTemplate_Open();
    void PpmTemplate_Change(int index);
    void BtnSaveTem_Action();
    void BtnSearch_Action();
    void BtnReset_Action();
};
