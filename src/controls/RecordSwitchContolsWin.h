#pragma once

#include <QWidget>

class QToolButton;

// Control-based record switch: Main Entries, Modules and Notes as bevel buttons; a button
// that shows pressed raises nothing when clicked.
class RecordSwitchContolsWin : public QWidget
{
    Q_OBJECT
public:
    explicit RecordSwitchContolsWin(QWidget* parent = nullptr);

    // Shows one button pressed and the other two released: 0 Main Entries, 1 Modules, 2 Notes;
    // any other index changes nothing.
    void ButtonPress(qint32 index);

    QToolButton* BbnCoreData = nullptr;
    QToolButton* BbnModules = nullptr;
    QToolButton* BbnNotes = nullptr;

Q_SIGNALS:
    void ShowCoreData();
    void ShowModules();
    void ShowNotes();

private:
    void BbnCoreData_Action();
    void BbnModules_Action();
    void BbnNotes_Action();
    // A click must not change which button shows pressed: only ButtonPress does.
    bool keepPressedState(QToolButton* button);
};
