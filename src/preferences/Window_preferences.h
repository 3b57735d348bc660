#pragma once

#include <QDialog>
#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TextFieldWithMenu;
class UpDownArrows;

// "Preferences": the report days, the charts' first view, the daily reminder, the online-sync
// prompts, the database and backup folders, the update check's period and the download folder.
// It shows the stored values when it opens; OK applies every choice in a fixed order and closes,
// Cancel (or the close box) applies nothing. Only the download folder is stored when chosen. A
// setting whose file could not be read is told as the window opens and shown greyed, and OK
// leaves that file as it is.
class Window_preferences : public QDialog
{
    Q_OBJECT
public:
    // A test's stand-in for the user: run on the built window in place of the modal display
    // (answer Dialogs::custom with QVariant::fromValue(Driver{…})).
    using Driver = std::function<void(Window_preferences*)>;

    explicit Window_preferences(QWidget* parent = nullptr);

    // Shows the window modally within the parent; returns when it closes.
    static void ShowModalWithin(QWidget* parent);

    QLabel* StaticText9 = nullptr; // "General"
    QList<QFrame*> PrefSeparator;  // the three rules, indices 0 to 2
    QLabel* StaticText2 = nullptr;
    TextFieldWithMenu* EdfReportDays = nullptr;
    UpDownArrows* UpDown = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText8 = nullptr;
    QComboBox* PpmChartsMode = nullptr;
    QCheckBox* ChkLaunch = nullptr;
    QComboBox* PpmHour = nullptr;
    QLabel* StaticText12 = nullptr;
    QComboBox* PpmMinute = nullptr;
    QCheckBox* ChkSync = nullptr;
    QLabel* StaticText10 = nullptr; // "Database"
    QLabel* StaticText1 = nullptr;
    QLineEdit* EFFilePath = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QLabel* StaticText7 = nullptr;
    QLineEdit* EFBakFilePath = nullptr;
    QPushButton* BevelButton3 = nullptr;
    QLabel* StaticText11 = nullptr; // "Update"
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText6 = nullptr; // the download folder
    QComboBox* PpmUpdate = nullptr;
    QPushButton* BevelButton2 = nullptr;
    QPushButton* PbnOK = nullptr;
    QPushButton* PbnCancel = nullptr;

    void Event_Open();
    void Event_Activate();
    void Event_Deactivate();
    void PbnOK_Open();
    void PbnCancel_Open();
    void EdfReportDays_Open();
    void PpmChartsMode_Open();
    void ChkSync_Open();
    void PrefSeparator_Open();
    void UpDown_Up();
    void UpDown_Down();
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void PbnOK_Action();
    void PbnCancel_Action();

protected:
    void changeEvent(QEvent* event) override;

    // Copies the diary into the folder of EFFilePath and makes it the diary in use.
    void CopyFileToNewDir();
    // Copies one file; false when the source is missing, or the destination exists and may not
    // be overwritten, or the copy failed.
    bool CopyDateToDir(const QString& source, const QString& destination, bool overwrite);
    // The reminder controls from "AgentSettings", and back.
    void LoadDataForAgent();
    // False, told, when the file could not be written.
    bool SaveDataForAgent();

private:
    // Why a setting's file could not be read, in words that follow its name ("cannot be read").
    struct Unread
    {
        QString what; // "your reminder time"
        QString file;
        QString why;
    };
    // Greys the controls of a setting that could not be read and keeps it to be told.
    void NoteUnread(const Unread& unread, const QList<QWidget*>& controls);
    // Tells, in one box, which settings could not be read.
    void TellUnread();

    // The folder chooser with the "Select" button; empty when cancelled.
    QString ChooseFolder(const QString& title, const QString& prompt, const QString& startIn);
    void ShowDownloadFolder();

    QList<Unread> m_unread;
    bool m_agentUnread = false;  // "AgentSettings" is left as it is
    bool m_periodUnread = false; // "CheckPeriod" is left as it is
};

Q_DECLARE_METATYPE(Window_preferences::Driver)
