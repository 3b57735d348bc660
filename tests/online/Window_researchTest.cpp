// The research profile form against the stand-in: loading, changing and submitting the profile,
// what a refused or unreadable profile reply leaves, and the JSON text of the profile.
#include "OnlineFixture.h"

#include "WaitFor.h"
#include "controls/DateTimeBox.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/Window_research.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

using Fault = StandInService::Fault;

// The text differs on purpose from what the form can send back: the id is not the signed-in user,
// "Dentist" is in no row of the first professional menu, and 29 February needs a leap year such as
// 1980. In this format sex "1" is Male and "0" Female, and "t" is Yes.
const QString kSaved = QStringLiteral(
    R"({"research_user_id":"someone else","research_user_birthday":"1980-02-29","research_user_sex":"1",)"
    R"("research_primary_use":"ADHD","research_secondary_use":"","research_primary_prof":"Dentist",)"
    R"("research_secondary_prof":"Psychologist","research_primary_treat":"","research_secondary_treat":"ECT",)"
    R"("research_on":"t"})");

class Window_researchTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        // The form signs its calls and its profile with this name, so it must match the account
        // that holds `kSaved`.
        GlobalFunctions::db->Setting->WebUserName = kUser;
        service->SetResearchProfile(kUser, kSaved);
    }

    // Shows the form as the sync window does; `drive` stands for the user while it is open.
    void show(const Window_research::Driver& drive)
    {
        // The driver is queued before `Show`, which returns only once the form is closed. A driver
        // must therefore close the form itself, by submitting or with Escape.
        dialogs.add(QVariant::fromValue(drive));
        Window_research::Show(StandInService::Digest(kPassword));
    }
    // Flattens the form into one comparable line. Only checked radio buttons add a part, while the
    // six menus add one each, "-" when unset: an untouched form gives six dashes, a form with both
    // questions answered eight parts.
    static QString choices(Window_research* w)
    {
        QStringList out;
        for (QRadioButton* r : {w->RbnYes, w->RbnNo, w->RbnMale, w->RbnFemale})
            if (r->isChecked())
                out << r->text();
        for (QComboBox* p :
             {w->Ppm1stUse, w->Ppm2ndUse, w->Ppm1stHealth, w->Ppm2ndHealth, w->Ppm1stTreat, w->Ppm2ndTreat})
            out << (p->currentIndex() < 0 ? QStringLiteral("-") : p->currentText());
        return out.join(QLatin1Char('|'));
    }
    // Covers nested controls too, since `findChildren` searches the whole tree. The form counts as
    // ready only when the progress wheel is hidden as well.
    static bool allEnabled(Window_research* w)
    {
        for (QWidget* control : w->findChildren<QWidget*>())
            if (!control->isEnabled())
                return false;
        return !w->ProgWheel->isVisible();
    }
    // Lists what was shown, in order, as "kind:message". The form has no message of its own, so it
    // appears as "Window_research:" with nothing after the colon.
    QStringList kinds() const
    {
        QStringList out;
        for (const Dialogs::Shown& s : dialogs.shown)
            out << s.kind + QLatin1Char(':') + s.message;
        return out;
    }
};

TEST_F(Window_researchTest, TheProfileLoadsChangesAndGoesBackAsItsJsonText)
{
    show([this](Window_research* w) {
        EXPECT_TRUE(allEnabled(w));
        EXPECT_TRUE(w->ProfileLoaded());
        // The member names and the captions are crossed: `OKButton` reads "Cancel" and
        // `CancelButton` reads "Submit". Every click on `CancelButton` in these tests is therefore
        // a submission.
        EXPECT_EQ(w->OKButton->text(), "Cancel");
        EXPECT_EQ(w->CancelButton->text(), "Submit");
        EXPECT_TRUE(w->CancelButton->isDefault());
        // The unknown professional leaves its menu unset, not on its first row.
        EXPECT_EQ(choices(w), "Yes|Male|ADHD|-|-|Psychologist|-|ECT");
        const Date birthday = w->DateSetter->Date();
        EXPECT_EQ(QString::asprintf("%d-%d-%d", birthday.Year(), birthday.Month(), birthday.Day()), "1980-2-29");
        EXPECT_EQ(w->DateSetter->PpmYear->itemText(0), "1904");
        // `isVisibleTo` asks whether the hour menu itself is hidden within the form, whatever the
        // state of the form's own window.
        EXPECT_FALSE(w->DateSetter->PpmHour->isVisibleTo(w));

        QTest::mouseClick(w->StaticText10, Qt::LeftButton);
        EXPECT_EQ(opened, QList<QUrl>{Window_research::PrivacyPolicyAddress()});
        EXPECT_TRUE(w->isVisible());

        QTest::mouseClick(w->RbnFemale, Qt::LeftButton);
        // If the row were missing, `findText` would give -1 and unset the menu; the stored text
        // compared below would then lack "Anxiety Disorder".
        w->Ppm2ndUse->setCurrentIndex(w->Ppm2ndUse->findText("Anxiety Disorder"));
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
    });
    // The id is now the signed-in user's, not the "someone else" that was loaded, and "Dentist"
    // has become empty because its menu was unset. The two changes made above are in, and the
    // other values come back as they were.
    EXPECT_EQ(
        service->ResearchProfile(kUser),
        R"({"research_user_id":"robin","research_user_birthday":"1980-02-29","research_user_sex":"0",)"
        R"("research_primary_use":"ADHD","research_secondary_use":"Anxiety Disorder","research_primary_prof":"",)"
        R"("research_secondary_prof":"Psychologist","research_primary_treat":"","research_secondary_treat":"ECT",)"
        R"("research_on":"t"})");
    ASSERT_EQ(service->CallFunctions(), (QStringList{"get_research_desktop", "save_research_desktop"}));
    for (const StandInService::Call& call : service->Calls()) {
        EXPECT_EQ(call.fields.value("user"), kUser);
        EXPECT_EQ(call.fields.value("pwd"), StandInService::Digest(kPassword));
    }
    EXPECT_EQ(kinds(), QStringList("Window_research:"));
}

TEST_F(Window_researchTest, ARefusedOrUnreadableProfileFillsNothingAndSubmittingAsksFirst)
{
    // Only the first two replies bring up a message; the other three leave the form empty without
    // a word.
    const struct
    {
        Fault fault;
        QString message; // shown while the profile loads
    } cases[] = {
        {Fault::Refuse, "An internal error occurred (Window_research.DownloadResearch)."},
        {Fault::NoType, "Failed to get data for research."},
        {Fault::WrongFunction, ""},
        {Fault::Garble, ""},
        {Fault::Drop, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.fault));
        service->ClearCalls();
        service->ClearFaults();
        // A count of -1 keeps the fault in force for every try until it is cleared.
        service->SetFault("get_research_desktop", {c.fault, -1});
        dialogs.shown.clear();
        log.clear();
        // Answers are used in the order they are queued. The message comes while the profile
        // loads, so its answer must go in ahead of the driver that `show` adds.
        if (!c.message.isEmpty())
            dialogs.add(QVariant::fromValue(Dialogs::Button::Action));
        // Set inside the driver and checked after it, so the test also fails if the driver never
        // ran.
        bool asked = false;
        show([&](Window_research* w) {
            EXPECT_TRUE(allEnabled(w));
            EXPECT_FALSE(w->ProfileLoaded());
            EXPECT_EQ(choices(w), "-|-|-|-|-|-");
            // Submitting over a profile that was not loaded asks first; declined, the form stays.
            dialogs.add(QStringLiteral("Cancel"));
            QTest::mouseClick(w->CancelButton, Qt::LeftButton);
            asked = dialogs.last().message == "Your saved research profile could not be loaded." &&
                    dialogs.last().buttons == QStringList({"Submit", "Cancel"});
            EXPECT_TRUE(w->isVisible());
            // Escape leaves without submitting and without a further question.
            QTest::keyClick(w, Qt::Key_Escape);
            EXPECT_FALSE(w->isVisible());
        });
        EXPECT_TRUE(asked);
        EXPECT_EQ(kinds().value(0), c.message.isEmpty() ? "Window_research:" : "message:" + c.message);
        EXPECT_FALSE(service->CallFunctions().contains("save_research_desktop"));
        EXPECT_EQ(service->ResearchProfile(kUser), kSaved);
        // The log names the call and the reply's length, never the profile in it.
        EXPECT_EQ(log.size(), c.fault == Fault::Garble ? 1 : 0);
        for (const QString& entry : log)
            EXPECT_FALSE(entry.contains("research_user")) << entry.toStdString();
    }

    // Submitting all the same sends what the form shows.
    service->ClearFaults();
    service->SetFault("get_research_desktop", {Fault::Drop, -1});
    show([this](Window_research* w) {
        dialogs.add(QStringLiteral("Submit"));
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
        EXPECT_FALSE(w->isVisible());
    });
    const QJsonObject sent = QJsonDocument::fromJson(service->ResearchProfile(kUser).toUtf8()).object();
    EXPECT_EQ(sent.value("research_user_sex").toString(), "");
    EXPECT_EQ(sent.value("research_primary_use").toString(), "");
    // With neither Yes nor No chosen, permission goes out as "f", never as consent.
    EXPECT_EQ(sent.value("research_on").toString(), "f");
}

TEST_F(Window_researchTest, ReturnAtTheQuestionKeepsTheServicesProfile)
{
    service->SetFault("get_research_desktop", {Fault::Drop, -1});
    // Also marks the box as answered: once it holds text, the timer below presses no more keys.
    QString defaultButton;
    show([&](Window_research* w) {
        ASSERT_FALSE(w->ProfileLoaded());
        // The real question, answered by the Return key.
        Dialogs::setAnswerer(nullptr);
        // The click on "Submit" does not return while the question is open, so the key press has
        // to come from a timer that runs in the box's own event loop.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = w->findChild<QMessageBox*>();
            if (!box || !box->isVisible() || !defaultButton.isEmpty())
                return;
            // Read before the key press, which closes the box. "none" keeps the text from being
            // empty when there is no default button.
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QStringLiteral("none");
            QTest::keyClick(box, Qt::Key_Return);
        });
        poll.start();
        QTest::mouseClick(w->CancelButton, Qt::LeftButton); // "Submit"
        poll.stop();
        Dialogs::setAnswerer(&dialogs);
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(defaultButton, "Cancel");
    EXPECT_EQ(service->CallFunctions(), QStringList("get_research_desktop"));
    EXPECT_EQ(service->ResearchProfile(kUser), kSaved);
}

TEST_F(Window_researchTest, SubmitWaitsForTheProfileAndARefusedSubmitIsReported)
{
    service->SetFault("get_research_desktop", {Fault::Hold, 1});
    bool waitingLook = false;
    QObject::connect(service.get(), &StandInService::CallReceived, service.get(), [&](const QString& function) {
        if (function != "get_research_desktop")
            return;
        QTimer::singleShot(0, service.get(), [&] {
            Window_research* w = Window_research::existing();
            waitingLook = w && w->isVisible() && !w->CancelButton->isEnabled() && !w->RbnYes->isEnabled() &&
                          w->ProgWheel->isVisible();
            // A press meanwhile does nothing.
            QTest::mouseClick(w->CancelButton, Qt::LeftButton);
            service->Release();
        });
    });
    service->SetFault("save_research_desktop", {Fault::Refuse, 1});
    // Queued by hand instead of through `show`, because the answer to the later refusal message
    // must also be in the queue before the form opens.
    dialogs.add(QVariant::fromValue(Window_research::Driver([](Window_research* w) {
        EXPECT_TRUE(w->ProfileLoaded());
        QTest::mouseClick(w->CancelButton, Qt::LeftButton);
    })));
    dialogs.add(QVariant::fromValue(Dialogs::Button::Action));
    Window_research::Show(StandInService::Digest(kPassword));
    EXPECT_TRUE(waitingLook);
    // A single save proves that the press made during loading was dropped and not kept for later.
    EXPECT_EQ(service->CallFunctions(), (QStringList{"get_research_desktop", "save_research_desktop"}));
    EXPECT_EQ(kinds(), (QStringList{"Window_research:",
                                    "message:An internal error occurred when submitting the data for research."}));
    EXPECT_EQ(service->ResearchProfile(kUser), kSaved);
    // A refused submission still closes the form; the user's choices are not kept open for another
    // try.
    EXPECT_EQ(Window_research::existing(), nullptr);
}

TEST_F(Window_researchTest, TheProfileTextIsOneLineOfValidJsonWhateverTheName)
{
    // Characters that JSON must escape: quotes, backslashes (one at the very end, where it could
    // swallow the closing quote), line breaks, tabs and bare control characters, besides letters
    // outside ASCII.
    const QString names[] = {QStringLiteral("ro\"bin"), QStringLiteral("back\\slash\\"),
                             QStringLiteral("tab\tline\nend\r"), QStringLiteral("\"\\\" ünï 日本"),
                             QStringLiteral("bell\x07") + QChar(0x1f)};
    for (const QString& name : names) {
        GlobalFunctions::db->Setting->WebUserName = name;
        // Built without `Show`, so no profile is loaded and the text comes from an untouched form.
        Window_research w;
        const QString text = w.GenerateData(GlobalFunctions::db->Setting->WebUserName);
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
        const QJsonObject o = json.object();
        EXPECT_EQ(o.size(), 10);
        EXPECT_EQ(o.value("research_user_id").toString(), name);
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));
        // Parsing loses the order of the keys, so the first and the last are checked in the text
        // itself.
        EXPECT_TRUE(text.startsWith(R"({"research_user_id":")"));
        EXPECT_TRUE(text.endsWith(R"(,"research_on":"f"})"));
        // Untouched: no birth date, no sex, no rows, no permission.
        EXPECT_EQ(o.value("research_user_birthday").toString(), "");
        EXPECT_EQ(o.value("research_user_sex").toString(), "");
        EXPECT_EQ(o.value("research_secondary_treat").toString(), "");
    }
    // A birth date goes only when it is chosen whole.
    GlobalFunctions::db->Setting->WebUserName = "a";
    Window_research w;
    // Month and day are padded to two digits: 1985, 1, 1 becomes "1985-01-01".
    w.DateSetter->setDate(Date(1985, 1, 1));
    EXPECT_TRUE(w.GenerateData(GlobalFunctions::db->Setting->WebUserName)
                    .contains(R"("research_user_id":"a","research_user_birthday":"1985-01-01",)"));
    // Unsetting the day alone, with year and month still chosen, empties the whole date.
    w.DateSetter->PpmDay->setCurrentIndex(-1);
    EXPECT_TRUE(w.GenerateData(GlobalFunctions::db->Setting->WebUserName).contains(R"("research_user_birthday":"",)"));
}

} // namespace
