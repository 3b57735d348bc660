#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// The wizard's introduction: what online sync does, the registration and privacy links, and the
// box that makes the wizard start at the login page from now on (the marker "SkipSyncIntro").
class SyncWelcome : public QWidget
{
    Q_OBJECT
public:
    explicit SyncWelcome(QWidget* parent = nullptr);

    // The support folder's marker file.
    static QString SkipIntroFile();

    QLabel* StaticText1 = nullptr;
    QCheckBox* ChkSkip = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;

    void ChkSkip_Action();
    void StaticText2_MouseDown();
    void StaticText3_MouseDown();
};
