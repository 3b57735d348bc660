#pragma once

#include <QWidget>

class QLabel;
class QRadioButton;

// The wizard's choice of direction: upload (the diary replaces the online data) or download
// (the online data replace the diary). Neither may be chosen at first.
class SyncOption : public QWidget
{
    Q_OBJECT
public:
    explicit SyncOption(QWidget* parent = nullptr);

    // Selects one of the two, or clears both (0 none, 1 download, 2 upload).
    void Select(int which);

    QLabel* StaticText1 = nullptr;
    QRadioButton* RbnCoverServer = nullptr;
    QRadioButton* RbnCoverLocal = nullptr;
    QLabel* SttCoverServer = nullptr;
    QLabel* SttCoverLocal = nullptr;
};
