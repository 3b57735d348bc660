#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;

// The recovery panel of the password prompt: the user's security question and the field for
// its answer.
class ContPassSN : public QWidget
{
    Q_OBJECT
public:
    explicit ContPassSN(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* LbQuestion = nullptr;
    QLabel* StaticText4 = nullptr;
    QLineEdit* EdfAnswer = nullptr;

    // 1 from the first time the answer field has had the keyboard focus.
    qint32 FocusItem = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The group box is anchored to the panel's top and bottom: its height follows the panel's.
    void resizeEvent(QResizeEvent* event) override;

private:
    void EdfAnswer_GotFocus();
};
