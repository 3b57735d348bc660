#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class DateTimeBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

// The research profile form: the online account holder's answers for research studies, loaded
// from the service when the form opens and sent back by "Submit". The form keeps the password
// digest only while it is open and stores nothing on this computer.
class Window_research : public QDialog
{
    Q_OBJECT
public:
    // Shows the form for the account whose password digest is given and returns when it closed.
    static void Show(const QString& passwordDigest);
    // The form while Show runs, if any.
    static Window_research* existing();
    // A test's stand-in for the user, run on the form in place of its modal display.
    using Driver = std::function<void(Window_research*)>;

    explicit Window_research(QWidget* parent = nullptr);
    ~Window_research() override;

    // The use, professional and treatment lists: the texts the service stores.
    static const QStringList UseRows;
    static const QStringList ProfessionalRows;
    static const QStringList TreatmentRows;
    // The privacy-policy page of the maker's web site.
    static QUrl PrivacyPolicyAddress();

    QLabel* StaticText11 = nullptr;
    QLabel* StaticText9 = nullptr;
    QRadioButton* RbnYes = nullptr;
    QRadioButton* RbnNo = nullptr;
    DateTimeBox* DateSetter = nullptr;
    QRadioButton* RbnMale = nullptr;
    QRadioButton* RbnFemale = nullptr;
    QComboBox* Ppm1stUse = nullptr;
    QComboBox* Ppm2ndUse = nullptr;
    QComboBox* Ppm1stHealth = nullptr;
    QComboBox* Ppm2ndHealth = nullptr;
    QComboBox* Ppm1stTreat = nullptr;
    QComboBox* Ppm2ndTreat = nullptr;
    QLabel* StaticText10 = nullptr;
    QWidget* ProgWheel = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    // Whether the saved profile was loaded whole: until then "Submit" would replace it blindly.
    bool ProfileLoaded() const { return m_loaded; }

    // The profile of the account `user` as the one-line JSON object the service takes.
    QString GenerateData(const QString& user) const;

protected:
    void StaticText9_Open();
    void StaticText10_Open();
    void StaticText10_MouseDown();
    void OKButton_Action();
    void CancelButton_Action();
    void DateSetter_Open();
    void Event_Open();

    void DownloadResearch();
    void EnableControls();
    void SubmitResearch();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

    QString Password;

private:
    void buttonRule(QPushButton* pressed);
    // Applies one profile value to its controls; false when the value cannot be read.
    bool apply(const QString& key, const QString& value);

    bool m_loaded = false;
    bool m_closed = false;
    bool m_sending = false;
};
