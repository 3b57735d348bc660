/*
 * Drives the sync wizard against a StandInService and a diary in the test's own support folder.
 * SetUp starts the service, writes down its address, puts the process-wide hooks in place and
 * opens the diary; TearDown takes these down again. fillDiary writes through the database classes,
 * while openWizard, login, choose and waitForEnd work the wizard by clicks and must come in that
 * order, as uploadDiary shows. The static readers rows, content, mode and bytes take a file path
 * and never use the open database object.
 */
#include <QTimer>
#include "OnlineFixture.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerDatabase.h"
#include "database/MerPlanData.h"
#include "database/MerSettings.h"
#include "isolate/IsolateShared.h"
#include "isolate/QueryData.h"
#include "isolate/TemplateRecord.h"
#include "online/SyncLogin.h"
#include "online/SyncOption.h"
#include "online/SyncShared.h"
#include "online/Window_sync.h"
#include "platform/Clock.h"
#include "platform/NetworkAvailability.h"
#include "platform/SqlDatabase.h"
#include "platform/SysLog.h"
#include "record/GoalsData.h"
#include "record/ItemDefinition.h"
#include "record/MerDate.h"
#include "record/RecordDataItem.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>
#include <QRadioButton>
#include <QSslConfiguration>
#include <QTest>

#include <sys/stat.h>

namespace {

// Only this test program trusts the stand-in's certificate.
void trustStandIn()
{
    // A static local is initialised once per process, so the certificate joins the default
    // configuration a single time however many tests call this.
    static const bool trusted = [] {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificates(QStringLiteral(MERROWIN_STANDIN_CERT));
        QSslConfiguration::setDefaultConfiguration(config);
        return true;
    }();
    Q_UNUSED(trusted);
}

} // namespace

void OnlineTest::SetUp()
{
    MerTest::SetUp();
    trustStandIn();
    service = std::make_unique<StandInService>();
    QString error;
    ASSERT_TRUE(service->Listen(QStringLiteral(MERROWIN_STANDIN_CERT), QStringLiteral(MERROWIN_STANDIN_KEY), 0, &error))
        << error.toStdString();
    service->AddAccount(QString::fromLatin1(kUser), QString::fromLatin1(kPassword),
                        QStringLiteral("robin@example.org"));
    QDir().mkpath(supportPath());
    // Written after Listen(), because the address is asked of the running service, and before
    // openDiary(), so that the program finds the file from its start.
    ASSERT_TRUE(KestrinShared::WriteAllText(supportPath() + QStringLiteral("/OnlineServiceAddress"),
                                            service->BaseAddress().toString()));
    NetworkAvailability::setOverride([] { return true; });
    Window_sync::RetryPauseMs = 0;
    // This hook and the next one capture this and write into members of the fixture, so neither
    // may outlive the test; TearDown clears both.
    SysLog::setObserver([this](int, const QString& text) { log << text; });
    App::OpenUrl = [this](const QUrl& url) {
        opened << url;
        return true;
    };
    SyncShared::AutoSelectMode = 0;
    openDiary();
}

void OnlineTest::TearDown()
{
    // Goes first, so that a wizard left behind by a failed assertion is gone before the main
    // window, the database and the service it works with.
    delete Window_sync::instance();
    closeDiary();
    service.reset();
    NetworkAvailability::setOverride(nullptr);
    // SetUp sets no clock source; this clears the one that a test may have set for itself.
    Clock::setSource(nullptr);
    SysLog::setObserver(nullptr);
    App::OpenUrl = nullptr;
    App::SyncWindowOpened = false;
    SyncShared::AutoSelectMode = 0;
    MerTest::TearDown();
}

void OnlineTest::openDiary()
{
    GlobalFunctions::TurnOnModule = false;
    GlobalFunctions::db = std::make_unique<MerDatabase>();
    ASSERT_TRUE(GlobalFunctions::db->Opened());
    GlobalFunctions::DBBackFilePath = GlobalFunctions::GetBackPath();
    main = new Window_main;
    // closeDiary() deletes the window itself. With delete-on-close left on, a closed window would
    // be deleted twice.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    // The start-up check (and its sync advice) is not part of these tests.
    main->TimerStartThread->stop();
}

// The window goes before the database it was opened on. Clearing the pointer makes a second call
// harmless, which matters because TearDown calls this again after a test that has closed the diary
// itself.
void OnlineTest::closeDiary()
{
    delete main;
    main = nullptr;
    GlobalFunctions::db.reset();
}

QString OnlineTest::diary() const
{
    return GlobalFunctions::DatabaseFilePath();
}

void OnlineTest::fillDiary(int days, const QDate& last)
{
    MerDatabase* db = GlobalFunctions::db.get();
    {
        QMutexLocker lock(&db->accessMutex());
        db->HoldCommits();
        // Values come from the index by remainders, so the same count of days gives the same diary
        // again, and a downloaded copy can be compared with it.
        for (int i = 0; i < days; ++i) {
            MerDate day;
            // The last round lands on `last` itself: with 3 days up to 2024-03-31 the dates are
            // the 29th, 30th and 31st.
            day.StrDate = last.addDays(i - days + 1).toString(QStringLiteral("yyyy-MM-dd"));
            day.intFelt = i % 11;
            day.IntThingsWent = (i * 3) % 11;
            day.IntSleepQuality = (i * 7) % 11;
            // Covers three cases over five days: -1 for no entry, a real 0, and 7.5, 8.5 or 9.5
            // hours. Day 5 gives -1, day 6 gives 0 and day 7 gives 8.5.
            day.IntSleepHours = i % 5 == 0 ? -1 : i % 5 == 1 ? 0 : 7.5 + (i % 3);
            day.IntExercise = i % 4 == 0 ? -1 : 15 * (i % 4);
            day.intmedications = 1 + i % 3;
            day.TxtNotes =
                i % 6 == 0 ? QString()
                           : QStringLiteral("Day %1: <b>bold</b> & \"quotes\" + 1/2 = 50%\nnext line über 日本").arg(i);
            day.DemoRec = i < 3 ? 0 : 1;
            ASSERT_TRUE(day.InsertTo(db, false));
            for (int k = 0; k <= i % 3; ++k) {
                RecordDataItem item;
                item.NoteDate = day.StrDate;
                // The step of 17 in a range of 51 keeps the up to three items of one day on
                // different IDs: day 2 gets 3, 20 and 37.
                item.ID = 1 + (i + 17 * k) % 51;
                item.HasChecked = (i + k) % 4 != 3;
                item.Mark = (i + k) % 3 == 0 ? 0 : 1 + (i + k) % 10;
                // An item neither checked nor rated is not written. With i + k = 3 both fail,
                // since 3 % 4 is 3 and 3 % 3 is 0, so day 2 stores its items for k = 0 and k = 2
                // but not k = 1.
                if (item.HasChecked || item.Mark > 0) {
                    ASSERT_TRUE(item.InsertTo(db, false));
                }
            }
        }
        ASSERT_TRUE(db->ReleaseCommits());
        db->Close();
        ASSERT_TRUE(db->Connect());
        ASSERT_TRUE(
            db->SQLExecute(QStringLiteral("UPDATE RecordItemDefine SET Caption = ?, CanBeMarked = 0 WHERE ID = 3"),
                           {QStringLiteral("Yoga & breathing")}));
        ASSERT_TRUE(db->Commit());
        db->Close();
        ItemDefinition own;
        own.Caption = QStringLiteral("Walk the dog");
        own.ID = 80;
        own.Type = 1;
        own.Number = 63;
        own.CanBeShowed = false;
        own.CanBeMarked = false;
        ASSERT_TRUE(own.InsertTo(db, true));
    }
    QList<GoalsData> goals;
    for (int i = 0; i < 4; ++i) {
        GoalsData g;
        g.Content = QStringLiteral("Goal %1 & more").arg(i);
        g.Status = i % 2 ? QStringLiteral("Done") : QString();
        g.Order = i / 2;
        g.Type = i % 2;
        goals << g;
    }
    // Runs after the block above has released the mutex, as InsertAll gets no database handed to
    // it; the lock is taken anew for the objects that follow.
    ASSERT_TRUE(GoalsData::InsertAll(goals));

    QMutexLocker lock(&db->accessMutex());
    db->Plan->Triggers = QStringLiteral("Late nights\nToo much coffee");
    db->Plan->Symptoms = QStringLiteral("Short sleep");
    db->Plan->Signs = QString();
    db->Plan->StayWell = QStringLiteral("Walk <every> day & rest");
    db->Plan->GettingHelp = QStringLiteral("Call Sam: 555 0100");
    ASSERT_TRUE(DBShared::SaveObject(db, db->Plan.get(), QString(), true, true));
    db->Setting->StayTitle = QStringLiteral("What helps");
    db->Setting->TriggerTitle = QStringLiteral("What harms");
    db->Setting->SymptomTitle = QStringLiteral("Signs & symptoms");
    db->Setting->DefaultChartsView = 4;
    db->Setting->LastModification = 3794000000.0; // 2024-03-22 in seconds from 1904
    ASSERT_TRUE(DBShared::SaveObject(db, db->Setting.get(), QString(), true, true));
    db->CoreDefine->Long1 = QStringLiteral("How is your mood?");
    db->CoreDefine->LabelNA = QStringLiteral("Not today");
    ASSERT_TRUE(DBShared::SaveObject(db, db->CoreDefine.get(), QString(), true, true));

    TemplateRecord search;
    search.Name = QStringLiteral("Low days");
    search.DateTime = Date(2024, 3, 10, 14, 30, 5);
    search.Relation = 1;
    search.Sort = 1;
    QList<QueryData> criteria(4);
    criteria[0].Target = QStringLiteral("MOOD");
    criteria[0].Criteria = 3;
    criteria[0].Value = 4;
    criteria[0].ID = 7;
    // Links are positions in this list: criterion 0 points to 2 and criterion 1 to 3. The linked
    // entries are marked IsSub and carry the ID of the criterion they belong to, 7 and 9, so
    // reordering the list means changing the indexes too.
    criteria[0].SubLastIdx = 2;
    criteria[1].Target = QStringLiteral("STAYWELL");
    criteria[1].TargetSub = QStringLiteral("Exercise");
    criteria[1].Criteria = 0;
    criteria[1].Value = 0;
    criteria[1].ID = 9;
    criteria[1].SubNextIdx = 3;
    criteria[2].Target = QStringLiteral("SLEEP_HOURS");
    criteria[2].Criteria = 3;
    criteria[2].Value = 5.5;
    criteria[2].ID = 7;
    criteria[2].IsSub = true;
    criteria[3].Target = QStringLiteral("NOTES");
    criteria[3].Criteria = 4;
    criteria[3].Value = QStringLiteral("tired & low");
    criteria[3].ID = 9;
    criteria[3].IsSub = true;
    for (QueryData& q : criteria)
        q.Relation = 1;
    ASSERT_TRUE(IsolateShared::SaveQueryItems(criteria, search.Name, db, false, false));
    ASSERT_TRUE(search.InsertTo(db, true));
}

void OnlineTest::uploadDiary(int days)
{
    fillDiary(days);
    Window_sync* wizard = openWizard();
    ASSERT_TRUE(login(wizard, kUser, kPassword));
    choose(wizard, 2);
    ASSERT_TRUE(waitForEnd(wizard));
    // waitForEnd() is also content with a closed window, so the step is checked to make sure that
    // the run reached its finished page.
    ASSERT_EQ(wizard->WizStep, 9);
    delete wizard;
}

Window_sync* OnlineTest::openWizard()
{
    auto* wizard = new Window_sync;
    wizard->show();
    return wizard;
}

// True means that the outcome is known, not that the login succeeded: a refused login leaves the
// wizard on step 1 with its buttons enabled again. False means a wrong starting page or 20 seconds
// without an outcome.
bool OnlineTest::login(Window_sync* wizard, const QString& user, const QString& password, bool remember)
{
    if (wizard->WizStep == 0)
        QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    if (wizard->WizStep != 1)
        return false;
    wizard->SL->EdfName->setText(user);
    wizard->SL->EdfPass->setText(password);
    // A click toggles the box, so it is pressed just when its state differs from the wanted one.
    if (wizard->SL->ChkPass->isChecked() != remember)
        QTest::mouseClick(wizard->SL->ChkPass, Qt::LeftButton);
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
    // The login's outcome: another page, or the login page usable again.
    return QTest::qWaitFor(
        [wizard] {
            return !wizard->isVisible() || wizard->WizStep != 1 ||
                   (wizard->BtnNext->isEnabled() && wizard->SL->PtnProxy->isEnabled());
        },
        20000);
}

void OnlineTest::choose(Window_sync* wizard, int which)
{
    ASSERT_EQ(wizard->WizStep, 2);
    // A `which` of 1 picks the local button; any other number picks the server one.
    QTest::mouseClick(which == 1 ? wizard->SO->RbnCoverLocal : wizard->SO->RbnCoverServer, Qt::LeftButton);
    QTest::mouseClick(wizard->BtnNext, Qt::LeftButton);
}

bool OnlineTest::waitForEnd(Window_sync* wizard, int timeoutMs)
{
    return QTest::qWaitFor([wizard] { return !wizard->isVisible() || wizard->WizStep == 9; }, timeoutMs);
}

QStringList OnlineTest::rows(const QString& file, const QString& sql)
{
    QStringList out;
    SqlDatabase db(file);
    // A failed connection and a failed query both give a line of text, so neither can pass for an
    // empty table.
    if (!db.Connect())
        return {QStringLiteral("no connection")};
    auto rs = db.SQLSelect(sql);
    for (; rs && !rs->IsEOF(); rs->MoveNext()) {
        QStringList row;
        // Fields count from 1, hence the inclusive upper bound.
        for (int c = 1; c <= rs->FieldCount(); ++c) {
            const SqlField f = rs->IdxField(c);
            row << rs->ColumnName(c) + QLatin1Char('=') + (f.IsNull() ? QStringLiteral("NULL") : f.StringValue());
        }
        out << row.join(QLatin1Char('|'));
    }
    if (!rs)
        out << QStringLiteral("failed: ") + db.ErrorMessage();
    db.Close();
    return out;
}

QString OnlineTest::content(const QString& file)
{
    // Fixed orders make two files comparable as plain text. The settings query names its columns
    // because that table also holds this computer's own values, such as the proxy, which a
    // download does not replace.
    const QStringList queries = {
        QStringLiteral("SELECT * FROM Merdate ORDER BY DatMerrowin"),
        QStringLiteral("SELECT * FROM RecordItem ORDER BY rowid"),
        QStringLiteral(
            "SELECT Caption, ID, CanBeShowed, CanBeMarked, UIType, Type, Number FROM RecordItemDefine ORDER BY ID"),
        QStringLiteral("SELECT * FROM goals ORDER BY rowid"),
        QStringLiteral("SELECT * FROM MerPlanData"),
        QStringLiteral("SELECT * FROM MerCoreDefine"),
        QStringLiteral(
            "SELECT StayTitle, TriggerTitle, SymptomTitle, DefaultChartsView, LastModification FROM MerSettings"),
        QStringLiteral("SELECT * FROM template ORDER BY template_name"),
    };
    QString all;
    // Each query stands above its rows, so a difference between two results shows which table it
    // comes from.
    for (const QString& q : queries)
        all += q + QLatin1Char('\n') + rows(file, q).join(QLatin1Char('\n')) + QLatin1Char('\n');
    return all;
}

int OnlineTest::mode(const QString& file)
{
    struct stat info;
    // The mask drops the file type bits; -1 says that the file could not be examined.
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

QByteArray OnlineTest::bytes(const QString& file)
{
    QFile f(file);
    // An empty file gives an empty array, so it stays distinct from one that cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}
