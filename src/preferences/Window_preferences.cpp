/*
 * Shows the preferences, filling each control from the place that keeps its setting and writing
 * the choices back on OK: report, chart and sync settings go to the open database, the others to
 * small text files in the support folder. The constructor builds the controls and then runs the
 * open methods, with Event_Open last. A settings file that does not hold what is expected greys
 * its controls and sets a flag, and PbnOK_Action leaves that file alone. Cancel drops what was
 * chosen, except the download folder, which is saved as soon as it is picked. A new database
 * folder takes effect only after the diary has been copied there.
 */
#include "preferences/Window_preferences.h"

#include "agent/AgentControlFiles.h"
#include "app/App.h"
#include "app/Window_main.h"
#include "controls/ActiveWindowTracking.h"
#include "controls/TextFieldWithMenu.h"
#include "database/DBShared.h"
#include "database/DiaryFile.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "database/SqlHelpers.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/DiskRoom.h"
#include "preferences/AgentModule.h"
#include "preferences/PackageWindow.h"
#include "preferences/UpdateShared.h"
#include "record/UpDownArrows.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"
#include "support/WorkingFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <cerrno>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>
#include <optional>
#include <sys/stat.h>

namespace {

// The user chooses folders only; the diary has this name in the old folder and in the new one.
const QString kDiaryFile = QStringLiteral("Merrowin.rsd");

// Whether the desktop's trash in the home folder can take the file: one on the same file system
// whose folders exist or can be made. (Qt's trash, where it cannot make the home trash, moves a
// file into folders it makes in the working folder and calls that success.)
bool homeTrashTakes(const QString& file)
{
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    // mkpath also succeeds when the folder is already there, so this fails only when a folder is
    // missing and cannot be made.
    if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info")))
        return false;
    struct stat there = {};
    struct stat home = {};
    // The folder of the file is asked, not the file itself: a link is moved as a link, and stat on
    // one whose target is gone would fail. Equal device numbers mean that both folders are on one
    // file system.
    return ::stat(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &there) == 0 &&
           ::stat(QFile::encodeName(trash).constData(), &home) == 0 && there.st_dev == home.st_dev;
}

// A free name beside `file` that says when it was set aside: "Merrowin (replaced 2026-05-04
// 09.30.00).rsd", with a number added when that is taken.
QString asideName(const QString& file)
{
    const QFileInfo info(file);
    // The time's colons become dots, as in 09.30.00, since some file systems do not allow colons
    // in names.
    const QString stamp = Clock::Now().SQLDateTime().replace(QLatin1Char(':'), QLatin1Char('.'));
    // The first try adds no number; the second gives "Merrowin (replaced 2026-05-04 09.30.00
    // 2).rsd", and so on until a name is free.
    for (int n = 1;; ++n) {
        const QString name = info.completeBaseName() + QStringLiteral(" (replaced ") + stamp +
                             (n > 1 ? QLatin1Char(' ') + QString::number(n) : QString()) + QStringLiteral(").") +
                             info.suffix();
        const QFileInfo candidate(info.dir().filePath(name));
        // exists() follows links and is false for one whose target is gone, so isSymLink() is
        // asked too; such a name counts as taken.
        if (!candidate.exists() && !candidate.isSymLink())
            return candidate.absoluteFilePath();
    }
}

// Null when no database is open or it has no settings, so callers test the result. The database
// keeps ownership: the pointer is for use at once, not for keeping.
MerSettings* settings()
{
    return GlobalFunctions::db ? GlobalFunctions::db->Setting.get() : nullptr;
}

QString supportFile(const QString& name)
{
    return GlobalFunctions::SupportFolder() + QLatin1Char('/') + name;
}

// The number a text starts with, as the arrows read it: 0 when it starts with none.
double numericValue(const QString& text)
{
    // "7 days" gives 7, " -3" gives -3, "1.5e2x" gives 150, and "abc" or an empty text gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

// Why a file that is there could not be read, in words that follow its name.
QString whyUnread(const QString& file)
{
    return QFileInfo(file).isDir() ? QStringLiteral("is a folder, not a file") : QStringLiteral("cannot be read");
}

// The value of the leading digits of a text's last two characters; 0 when they start with none.
int lastTwoDigits(const QString& part)
{
    // "hour=07" is cut to "07" and gives 7; "hour=7" is cut to "=7", which starts with no digit,
    // and gives 0.
    static const QRegularExpression digits(QStringLiteral("^\\d+"));
    const QRegularExpressionMatch m = digits.match(part.right(2));
    return m.hasMatch() ? m.captured(0).toInt() : 0;
}

} // namespace

Window_preferences::Window_preferences(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Window_preferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    // The controls below are placed by fixed coordinates, without a layout, so the window must not
    // change size.
    setFixedSize(480, 450);
    PackageWindow::SetSystemFont(this);

    const auto label = [this](const QString& text, int left, int top, int width, bool bold = false) {
        auto* l = new QLabel(text, this);
        l->setGeometry(left, top, width, 20);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    // The lines are kept in PrefSeparator because PrefSeparator_Open moves them afterwards.
    const auto separator = [this](int left, int top, int width) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(left, top, width, 3);
        PrefSeparator.append(line);
    };
    const auto menu = [this](int left, int top, int width, const QStringList& rows) {
        auto* m = new QComboBox(this);
        m->setGeometry(left, top, width, 20);
        m->addItems(rows);
        return m;
    };
    QStringList hours, minutes;
    // Rows run from 00 to 23 and from 00 to 59, so a row's index is its value. LoadDataForAgent
    // selects by that index and SaveDataForAgent hands on the two-digit text, so both depend on
    // this layout.
    for (int i = 0; i < 60; ++i) {
        const QString row = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        if (i < 24)
            hours << row;
        minutes << row;
    }

    StaticText9 = label(QStringLiteral("General"), 20, 14, 100, true);
    separator(71, 22, 391);
    StaticText2 = label(QStringLiteral("Default number of days to show on reports:"), 30, 34, 280);
    EdfReportDays = new TextFieldWithMenu(this);
    EdfReportDays->setGeometry(326, 37, 121, 22);
    // This stays only when there are no settings to read; EdfReportDays_Open replaces it
    // otherwise.
    EdfReportDays->setText(QStringLiteral("7"));
    UpDown = new UpDownArrows(this);
    UpDown->setGeometry(447, 37, 13, 22);
    StaticText3 = label(QStringLiteral("(this can be overriden in the Reports screen)"), 30, 49, 280);
    QFont small = StaticText3->font();
    small.setPixelSize(10);
    StaticText3->setFont(small);
    StaticText8 = label(QStringLiteral("Default view of Charts screen:"), 30, 77, 218);
    // Created empty; PpmChartsMode_Open adds the rows and selects one.
    PpmChartsMode = menu(239, 77, 221, {});
    ChkLaunch = new QCheckBox(QStringLiteral("Launch Automatically at:"), this);
    ChkLaunch->setGeometry(30, 113, 218, 20);
    PpmHour = menu(339, 113, 55, hours);
    StaticText12 = label(QStringLiteral(":"), 396, 113, 10);
    StaticText12->setAlignment(Qt::AlignCenter);
    PpmMinute = menu(405, 113, 55, minutes);
    ChkSync = new QCheckBox(QStringLiteral("Online Sync (Automatic Prompts)"), this);
    ChkSync->setGeometry(30, 145, 246, 20);

    StaticText10 = label(QStringLiteral("Database"), 20, 176, 100, true);
    separator(80, 185, 382);
    StaticText1 = label(QStringLiteral("Path of your database:"), 30, 197, 171);
    EFFilePath = new QLineEdit(this);
    EFFilePath->setGeometry(30, 221, 391, 22);
    // The path changes only through the "..." button beside it, so text that differs from
    // GlobalFunctions::FPath on OK means that a folder was picked.
    EFFilePath->setReadOnly(true);
    BevelButton1 = new QPushButton(QStringLiteral("..."), this);
    BevelButton1->setGeometry(428, 222, 32, 20);
    StaticText7 = label(QStringLiteral("Path of the backup database:"), 30, 249, 205);
    EFBakFilePath = new QLineEdit(this);
    EFBakFilePath->setGeometry(30, 273, 391, 22);
    EFBakFilePath->setReadOnly(true);
    BevelButton3 = new QPushButton(QStringLiteral("..."), this);
    BevelButton3->setGeometry(428, 274, 32, 20);

    StaticText11 = label(QStringLiteral("Update"), 20, 311, 100, true);
    separator(67, 320, 395);
    StaticText4 = label(QStringLiteral("Check for Updates:"), 30, 334, 147);
    StaticText6 = label(QStringLiteral("Download Updates to:"), 178, 334, 282);
    StaticText6->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The row's index is the number kept in the CheckPeriod file: 0 for day, 1 for week, 2 for
    // month. Moving or inserting a row would change the meaning of files already written.
    PpmUpdate =
        menu(30, 360, 119, {QStringLiteral("Every Day"), QStringLiteral("Every Week"), QStringLiteral("Every Month")});
    BevelButton2 = new QPushButton(QStringLiteral("Change..."), this);
    BevelButton2->setGeometry(356, 361, 104, 20);

    PbnOK = new QPushButton(QStringLiteral("OK"), this);
    PbnOK->setGeometry(288, 410, 80, 20);
    PbnOK->setDefault(true);
    PbnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    PbnCancel->setGeometry(380, 410, 80, 20);
    // A push button in a dialog otherwise takes over the Enter key while it has the focus. With
    // this off here and on the three folder buttons, Enter stays with OK.
    PbnCancel->setAutoDefault(false);
    for (QPushButton* b : {BevelButton1, BevelButton3, BevelButton2})
        b->setAutoDefault(false);

    QWidget* order[] = {EdfReportDays, PpmChartsMode, ChkLaunch,    PpmHour,   PpmMinute,    ChkSync, EFFilePath,
                        BevelButton1,  EFBakFilePath, BevelButton3, PpmUpdate, BevelButton2, PbnOK,   PbnCancel};
    // Each call links one control to the next, so the array alone decides the order of the Tab
    // key.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(UpDown, &UpDownArrows::Up, this, &Window_preferences::UpDown_Up);
    connect(UpDown, &UpDownArrows::Down, this, &Window_preferences::UpDown_Down);
    connect(BevelButton1, &QPushButton::clicked, this, &Window_preferences::BevelButton1_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &Window_preferences::BevelButton2_Action);
    connect(BevelButton3, &QPushButton::clicked, this, &Window_preferences::BevelButton3_Action);
    connect(PbnOK, &QPushButton::clicked, this, &Window_preferences::PbnOK_Action);
    connect(PbnCancel, &QPushButton::clicked, this, &Window_preferences::PbnCancel_Action);

    // The controls' open events, then the window's.
    PbnCancel_Open();
    PbnOK_Open();
    EdfReportDays_Open();
    PpmChartsMode_Open();
    ChkSync_Open();
    PrefSeparator_Open();
    // Runs last, since it may grey controls that were set up above and may show a message before
    // the constructor returns.
    Event_Open();
}

void Window_preferences::ShowModalWithin(QWidget* parent)
{
    // The window lives only for this call; its constructor has already loaded the settings and
    // told of unreadable files before `record` is filled.
    Window_preferences w(parent);
    Dialogs::Shown record;
    record.kind = QStringLiteral("Window_preferences");
    record.title = w.windowTitle();
    record.sheet = parent != nullptr;
    const QVariant answer = Dialogs::custom(record, [&w, parent]() -> QVariant {
        // Blocks only the parent's window; without a parent, exec() makes the dialog modal for the
        // whole application.
        if (parent)
            w.setWindowModality(Qt::WindowModal);
        return w.exec();
    });
    // exec() yields an int, so an answer holding a Driver comes from Dialogs::custom itself. That
    // function is then called with the window, which is built and filled and still alive here; an
    // empty one is skipped.
    if (answer.metaType() == QMetaType::fromType<Driver>())
        if (const Driver drive = answer.value<Driver>())
            drive(&w);
}

void Window_preferences::PbnCancel_Open()
{
    // The constructor puts OK at 288 and Cancel at 380. This and PbnOK_Open exchange them, Cancel
    // to 290 and OK to 382, so OK ends up on the right.
    PbnCancel->move(290, PbnCancel->y());
}

void Window_preferences::PbnOK_Open()
{
    PbnOK->move(382, PbnOK->y());
}

void Window_preferences::EdfReportDays_Open()
{
    if (const MerSettings* s = settings())
        EdfReportDays->setText(QString::number(s->reportdefaultday));
    // The width goes from 121 to 115, which moves the right edge from 447 to 441 and leaves a gap
    // of 6 before the arrows at 447.
    EdfReportDays->resize(EdfReportDays->width() - 6, EdfReportDays->height());
}

void Window_preferences::PpmChartsMode_Open()
{
    // The setting stores the index of the row, so the order of these texts is part of the saved
    // format and new rows belong at the end.
    PpmChartsMode->addItems({QStringLiteral("2 Week Charts"), QStringLiteral("4 Week Charts"),
                             QStringLiteral("1 Calendar Month Charts"), QStringLiteral("3 Calendar Months (Overview)"),
                             QStringLiteral("6 Calendar Months (Overview)"), QStringLiteral("All Data (Overview)"),
                             QStringLiteral("Free Range")});
    const MerSettings* s = settings();
    // Without settings no row is selected, and PbnOK_Action takes a negative index as no choice.
    PpmChartsMode->setCurrentIndex(s ? s->DefaultChartsView : -1);
}

void Window_preferences::ChkSync_Open()
{
    if (const MerSettings* s = settings())
        ChkSync->setChecked(s->OnlineSync);
}

void Window_preferences::PrefSeparator_Open()
{
    // Moves the left end by 8 and keeps the right one: the first line goes from 71 to 462 before,
    // and from 79 to 462 after, clear of its caption.
    for (QFrame* line : PrefSeparator)
        line->setGeometry(line->x() + 8, line->y(), line->width() - 8, line->height());
}

void Window_preferences::Event_Open()
{
    // Only a period this window writes is shown and written back: another ("3", which never
    // checks, made by hand) would be written over with the row the menu happens to show.
    UpdateShared::PeriodFile period = UpdateShared::PeriodFile::Unset;
    // Gives the row to show and reports through `period` what state the file was in; the row is
    // used only when that state allows it.
    const qint32 row = UpdateShared::CheckPeriod(&period);
    if (period == UpdateShared::PeriodFile::Unreadable || period == UpdateShared::PeriodFile::Other) {
        const QString file = supportFile(QStringLiteral("CheckPeriod"));
        PpmUpdate->setCurrentIndex(-1);
        NoteUnread({QStringLiteral("how often to check for updates"), file,
                    period == UpdateShared::PeriodFile::Other
                        ? QStringLiteral("does not hold how often to check as Merrowin writes it (0, 1 or 2)")
                        : whyUnread(file)},
                   {PpmUpdate});
        // PbnOK_Action tests this and then does not write CheckPeriod, which would otherwise get 0
        // for the menu without a selection.
        m_periodUnread = true;
    } else {
        PpmUpdate->setCurrentIndex(row);
    }
    ShowDownloadFolder();
    // Both fields get the very strings that PbnOK_Action compares them with, so an untouched field
    // never counts as a change.
    EFBakFilePath->setText(GlobalFunctions::DBBackFilePath);
    EFFilePath->setText(GlobalFunctions::FPath);
    // Comes before TellUnread, so that one message covers the reminder file as well as the update
    // period.
    LoadDataForAgent();
    TellUnread();
}

void Window_preferences::NoteUnread(const Unread& unread, const QList<QWidget*>& controls)
{
    // Greying the controls does not protect the file by itself; the caller also sets the flag that
    // PbnOK_Action tests.
    for (QWidget* control : controls)
        control->setEnabled(false);
    m_unread.append(unread);
}

void Window_preferences::TellUnread()
{
    if (m_unread.isEmpty())
        return;
    QStringList what;
    QStringList files;
    for (const Unread& u : std::as_const(m_unread)) {
        what << u.what;
        files << QStringLiteral("The file ") + QDir::toNativeSeparators(u.file) + QLatin1Char(' ') + u.why +
                     QLatin1Char('.');
    }
    // Event_Open and LoadDataForAgent each note at most one entry, so the first and the last name
    // them all. A third would be missing from this sentence, though its file would still be listed
    // in the explanation.
    QString subject = what.size() == 1 ? what.first() : what.first() + QStringLiteral(" and ") + what.last();
    // The noted phrases are worded for the middle of a sentence, so the first letter is raised
    // here: "your reminder time" becomes "Your reminder time".
    subject[0] = subject.at(0).toUpper();
    Dialogs::MessageBox box;
    box.title = windowTitle();
    box.message = subject + (what.size() == 1 ? QStringLiteral(" could not be read, so Preferences leaves it as it is.")
                                              : QStringLiteral(" could not be read, so Preferences leaves them as "
                                                               "they are."));
    box.explanation =
        files.join(QLatin1Char(' ')) +
        (what.size() == 1 ? QStringLiteral(" Its controls are greyed, and OK leaves the file as it is. Put the file "
                                           "right, or remove it to start afresh, then open Preferences again.")
                          : QStringLiteral(" Their controls are greyed, and OK leaves the files as they are. Put the "
                                           "files right, or remove them to start afresh, then open Preferences "
                                           "again."));
    box.icon = Dialogs::Icon::Caution;
    // This runs inside the constructor, when the window itself is not shown yet, so the message
    // belongs to the parent.
    box.parent = parentWidget();
    box.plainText = true;
    Dialogs::showMessageBox(box);
}

void Window_preferences::ShowDownloadFolder()
{
    // The saved place is a URL, so it is turned into a path first; only the last folder is shown,
    // as "Downloads" for /home/user/Downloads.
    const QString folder = QUrl(UpdateShared::GetInstallerSavedPath()).toLocalFile();
    StaticText6->setText(QStringLiteral("Download Updates to: ") + QDir(folder).dirName());
}

void Window_preferences::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_preferences::Event_Activate()
{
    ActiveWindowTracking::activated(this);
}

void Window_preferences::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}

void Window_preferences::UpDown_Up()
{
    // A fraction is kept: "2.5" becomes "3.5", and an empty field becomes "1".
    EdfReportDays->setText(QString::number(numericValue(EdfReportDays->text()) + 1, 'g', 15));
}

void Window_preferences::UpDown_Down()
{
    // Rounds down after subtracting and stops at 1: "2.5" gives floor(1.5), so 1, "10" gives 9,
    // and "1" stays 1.
    const double value = std::floor(numericValue(EdfReportDays->text()) - 1);
    EdfReportDays->setText(QString::number(value < 1 ? 1 : value, 'f', 0));
}

// An empty result means that nothing was chosen, and callers must then leave their setting alone.
QString Window_preferences::ChooseFolder(const QString& title, const QString& prompt, const QString& startIn)
{
    Dialogs::Shown record;
    record.kind = QStringLiteral("folder");
    record.title = title;
    record.message = prompt;
    record.sheet = true;
    return Dialogs::custom(record,
                           [this, title, prompt, startIn]() -> QVariant {
                               QFileDialog dialog(this, title, startIn);
                               dialog.setFileMode(QFileDialog::Directory);
                               // The prompt is added to the dialog's own grid, which exists only
                               // in Qt's dialog and not in the desktop's.
                               dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
                               dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Select"));
                               // Row number rowCount() is the first one below the existing rows,
                               // and the label spans every column. Were the layout not a grid, the
                               // dialog would simply open without the prompt.
                               if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
                                   grid->addWidget(new QLabel(prompt, &dialog), grid->rowCount(), 0, 1,
                                                   grid->columnCount());
                               if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                                   return QString();
                               return dialog.selectedFiles().constFirst();
                           })
        .toString();
}

void Window_preferences::BevelButton1_Action()
{
    const QString folder = ChooseFolder(QStringLiteral("Change Database Path"), QStringLiteral("Select Path"),
                                        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Only the field changes here; the diary is copied when OK is pressed, so Cancel leaves it
    // where it is.
    if (!folder.isEmpty())
        EFFilePath->setText(QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath()));
}

void Window_preferences::BevelButton3_Action()
{
    const QString folder = ChooseFolder(QStringLiteral("Change Backup Database Path"), QStringLiteral("Select Path"),
                                        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!folder.isEmpty())
        EFBakFilePath->setText(QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath()));
}

void Window_preferences::BevelButton2_Action()
{
    const QString folder = ChooseFolder(QStringLiteral("Select a folder"),
                                        QStringLiteral("Please choose a location to save the new version downloaded."),
                                        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // Written at once and not on OK, so Cancel does not bring the former folder back.
    if (!folder.isEmpty() && QFileInfo(GlobalFunctions::SupportFolder()).isDir())
        KestrinShared::WriteAllText(supportFile(QStringLiteral("InstallerPath")),
                                    QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()).toString());
    // Asks UpdateShared for the folder again instead of showing the one just picked, so a choice
    // that was not saved is not displayed as if it were.
    ShowDownloadFolder();
    // The words before the folder name take 21 characters, so a name of 35 or more changes the
    // alignment. The text then starts at the left edge, and what does not fit is cut at its end.
    if (StaticText6->text().size() > 55)
        StaticText6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Window_preferences::PbnCancel_Action()
{
    reject();
}

// The parts are saved one after another and nothing is rolled back. When the reminder cannot be
// saved the window stays open with the earlier parts already done; choosing OK again does not
// repeat a finished database move, because FPath then equals the field.
void Window_preferences::PbnOK_Action()
{
    const SqlHelpers::OneAction action;
    setCursor(Qt::WaitCursor);

    // The move reports its own failures and returns nothing, so the other preferences are still
    // saved when it was declined or failed.
    if (EFFilePath->text() != GlobalFunctions::FPath)
        CopyFileToNewDir();

    if (EFBakFilePath->text() != GlobalFunctions::DBBackFilePath) {
        {
            // The inner block limits the note to the backup itself; it is gone before the new path
            // is recorded.
            const WorkingFiles::FolderNote note(GlobalFunctions::BackupFolder(EFBakFilePath->text()));
            GlobalFunctions::BackDBFileToDir(EFBakFilePath->text());
        }
        KestrinShared::WriteAllText(supportFile(QStringLiteral("BakFilePath")), EFBakFilePath->text());
        GlobalFunctions::DBBackFilePath = EFBakFilePath->text();
    }

    // Without an open database or its settings, the report, chart and sync choices are passed over
    // and the file-based ones below are still saved.
    if (MerDatabase* db = GlobalFunctions::db.get(); db && db->Setting) {
        // Through the one writer of the settings: those a restore could not read are read again
        // first, so that only what was chosen here changes, and nothing while they cannot be.
        static const QRegularExpression whole(QStringLiteral("^[0-9]{1,9}$"));
        // The pattern allows at most nine digits, and 999999999 fits an int, so toInt() below
        // cannot overflow. Texts such as "3.5", "-2" or an empty one do not match and leave the
        // saved number as it is.
        const QString days = EdfReportDays->text();
        const int chartsView = PpmChartsMode->currentIndex();
        const bool sync = ChkSync->isChecked();
        // Set inside the function passed to ChangeSettings and read after it, so that the report
        // is redrawn only for a new number of days.
        bool daysChanged = false;
        const SqlHelpers::RefusedWrites refused(
            QStringLiteral("Your preferences for reports, charts and online sync were not saved"));
        const bool saved = db->ChangeSettings(
            QStringLiteral("Your preferences for reports, charts and online sync were not saved"),
            [&](MerSettings& s) {
                bool changed = false;
                // Whole numbers of at least 1 only: a report of no days is no choice.
                if (whole.match(days).hasMatch() && days.toInt() >= 1 &&
                    days != QString::number(s.reportdefaultday)) {
                    s.reportdefaultday = days.toInt();
                    changed = daysChanged = true;
                }
                // A menu without a selection gives -1, which must not reach the settings.
                if (chartsView >= 0 && chartsView != s.DefaultChartsView) {
                    s.DefaultChartsView = chartsView;
                    changed = true;
                }
                // Stored either way but not counted in `changed`, so switching only this leaves
                // LastModification at its earlier time.
                s.OnlineSync = sync;
                if (changed)
                    s.LastModification = MerDatabase::TimeOfChangeNow();
                return true;
            });
        Window_main* main = Window_main::existing();
        // Redraws the report only when the new number was really saved and panel page 2 is
        // showing; the dates passed are those it already has.
        if (saved && daysChanged && main && main->MerPanel && main->MerPanel->currentIndex() == 2)
            main->Report(main->reportDateStart, main->reportDateEnd, true);
    }

    // A setting that could not be read is left as it is.
    if (!m_periodUnread && QFileInfo(GlobalFunctions::SupportFolder()).isDir())
        KestrinShared::WriteAllText(supportFile(QStringLiteral("CheckPeriod")),
                                    QString::number(qMax(0, PpmUpdate->currentIndex())));
    if (!m_agentUnread) {
        // A failure was already explained to the user. Returning before accept() keeps the window
        // open, and the cursor has to be restored on this way out as well.
        if (!SaveDataForAgent()) {
            unsetCursor();
            return;
        }
        // Comes after the save, so that the agent's settings file already holds the new time when
        // the agent is launched.
        if (ChkLaunch->isChecked())
            AgentModule::LaunchAgent();
    }

    unsetCursor();
    accept();
}

// Works in four steps: make sure there is a diary to move, clear the destination, copy the diary
// and record the folder, and only then switch the running program over. Each early return comes
// before the last step, so FPath keeps naming the old folder.
void Window_preferences::CopyFileToNewDir()
{
    const QString current = GlobalFunctions::DatabaseFolder();
    if (!QFileInfo(current).isDir())
        return;
    const QString chosen = EFFilePath->text();
    // Both paths are built from a folder and the fixed file name; `chosen` itself stays a folder
    // and is recorded as the field shows it.
    const QString source = QDir(current).filePath(kDiaryFile);
    const QString destination = QDir(QFileInfo(chosen).absoluteFilePath()).filePath(kDiaryFile);
    if (!QFileInfo(source).isFile()) {
        // The diary was moved or removed: there is nothing to move, and a diary in the chosen
        // folder may be the very one the user is looking for, so it is not touched.
        Dialogs::message(QStringLiteral("Failed to change database file path."),
                         QStringLiteral("Your diary is no longer at ") + QDir::toNativeSeparators(source) +
                             QStringLiteral(", so there is nothing to move. Put it back there, then try again."));
        return;
    }

    std::pair<QString, QString> setAside; // where the other diary went, and from where
    const QFileInfo there(destination);
    // A link whose target is gone also occupies the place, though exists() is false for it. Its
    // canonical path is empty, so it cannot be mistaken for the source, which is known to be a
    // file.
    if (there.exists() || there.isSymLink()) {
        // The diary itself under another path: nothing to move.
        if (there.canonicalFilePath() == QFileInfo(source).canonicalFilePath())
            return;
        // Another diary is never replaced unasked, nor lost: it goes to the Trash, or where the
        // folder has none, beside its place under a dated name.
        const QString aside = asideName(destination);
        // The dated name is worked out before the question is asked, because the question has to
        // tell the user where the other diary may go.
        Dialogs::MessageBox box;
        box.title = QStringLiteral("Preferences");
        box.message = QStringLiteral("The folder you chose already holds a diary file \"Merrowin.rsd\". Do you want "
                                     "to replace it with your diary?");
        box.explanation = QStringLiteral("The diary now in that folder will be moved to the Trash, or, where that "
                                         "folder has no Trash, renamed to: ") +
                          aside;
        box.icon = Dialogs::Icon::Caution;
        box.actionCaption = QStringLiteral("Replace");
        box.alternateCaption = QStringLiteral("Don't Replace");
        box.defaultButton = 1;
        // Escape counts as "Don't Replace", so dismissing the question leaves both diaries
        // untouched.
        box.escapeButton = Dialogs::Button::Alternate;
        box.parent = this;
        if (Dialogs::showMessageBox(box) != Dialogs::Button::Action)
            return;
        // Receives the place the trash gave the file. If that is not an absolute path, the file
        // has left the destination without reaching the home trash, and the rename below fetches
        // it from there; if nothing was moved, the rename takes it from the destination.
        QString trashed;
        // The order matters: homeTrashTakes must agree before moveToTrash is called, since a move
        // that goes wrong there can still report success.
        if (homeTrashTakes(destination) && QFile::moveToTrash(destination, &trashed) &&
            QFileInfo(trashed).isAbsolute())
            setAside = {trashed, destination};
        else if (QFile::rename(QFileInfo::exists(destination) || trashed.isEmpty() ? destination : trashed, aside))
            setAside = {aside, destination};
        else {
            Dialogs::message(QStringLiteral("Failed to change database file path."),
                             QStringLiteral("The diary in the folder you chose could not be moved out of the way: ") +
                                 destination);
            return;
        }
    }

    // The new place is recorded before the program uses it, so that a failure leaves the
    // program, "DBFileLocal" and the diary as they were, and the other diary back in its place.
    const WorkingFiles::FolderNote note(QFileInfo(destination).absolutePath());
    // The folder is recorded only after the copy succeeded, because the second call is skipped
    // when the first one fails. Otherwise the next start could look for a diary that is not there.
    if (!CopyDateToDir(source, destination, true) ||
        !KestrinShared::WriteAllText(supportFile(QStringLiteral("DBFileLocal")), chosen + QLatin1Char('\n'))) {
        if (!setAside.first.isEmpty() && !QFileInfo::exists(destination))
            QFile::rename(setAside.first, setAside.second);
        Dialogs::message(QStringLiteral("Failed to change database file path."));
        return;
    }
    if (GlobalFunctions::db)
        GlobalFunctions::db->setDatabaseFile(destination);
    // Both hold the folder, not the file. FPath must equal the field's text, or the next OK would
    // take the same folder for a new choice.
    GlobalFunctions::FPath = chosen;
    GlobalFunctions::UserDefinedFilePath = chosen;
}

// Returns true only when DiaryFile::CopyChecked does; an empty name, a missing source or an
// unwanted overwrite is refused before anything is written.
bool Window_preferences::CopyDateToDir(const QString& source, const QString& destination, bool overwrite)
{
    if (source.isEmpty() || !QFileInfo(source).isFile() || destination.isEmpty())
        return false;
    if (QFileInfo::exists(destination) && !overwrite)
        return false;
    // A checked copy through SQLite takes the destination's place only when whole.
    if (GlobalFunctions::db) {
        // Held until the copy has ended, so that code taking the same mutex cannot use the
        // database halfway through. With no database open there is no mutex to take.
        QMutexLocker lock(&GlobalFunctions::db->accessMutex());
        return DiaryFile::CopyChecked(source, destination);
    }
    return DiaryFile::CopyChecked(source, destination);
}

void Window_preferences::LoadDataForAgent()
{
    const QString file = supportFile(AgentControlFiles::SettingsFile);
    const std::optional<QString> text = KestrinShared::ReadAllTextIfReadable(file);
    // Only the line this window writes is read whole; any other (damaged, or made by hand) would
    // be written back as the little of it the controls can show.
    static const QRegularExpression written(QRegularExpression::anchoredPattern(
        QStringLiteral("launch=(true|false);hour=([01][0-9]|2[0-3]);minute=[0-5][0-9]")));
    // No value means the file could not be read, while an empty text is accepted as nothing saved
    // yet. "launch=true;hour=08;minute=30" matches; "hour=8" or "hour=24" in the same line does
    // not.
    if (!text || (!text->isEmpty() && !written.match(*text).hasMatch())) {
        NoteUnread({QStringLiteral("your reminder time"), file,
                    text ? QStringLiteral("does not hold a reminder time as Merrowin writes it") : whyUnread(file)},
                   {ChkLaunch, PpmHour, StaticText12, PpmMinute});
        // PbnOK_Action must see this flag: a partly checked box, as set below, counts as checked
        // for isChecked(), so without it OK would write a reminder nobody chose and launch the
        // agent.
        m_agentUnread = true;
        // Nothing of a line not taken is shown: any time or switch read from it would be made up
        // (the agent reads it by its names, and may well remind at another time).
        ChkLaunch->setTristate(true);
        ChkLaunch->setCheckState(Qt::PartiallyChecked);
        PpmHour->setCurrentIndex(-1);
        // Index -1 shows an empty menu, so no minute is displayed that the file did not clearly
        // give.
        PpmMinute->setCurrentIndex(-1);
        return;
    }
    const QStringList parts = text->split(QLatin1Char(';'));
    // An empty text splits into one part, not three, so the controls keep their first state: the
    // box unchecked and the time 00:00.
    if (parts.size() != 3)
        return;
    ChkLaunch->setChecked(parts.at(0) == QLatin1String("launch=true"));
    // "hour=07" gives 7, which is also the index of the row "07"; the minutes work the same way.
    const int hour = lastTwoDigits(parts.at(1));
    if (hour >= 0 && hour <= 23)
        PpmHour->setCurrentIndex(hour);
    const int minute = lastTwoDigits(parts.at(2));
    if (minute >= 0 && minute <= 59)
        PpmMinute->setCurrentIndex(minute);
}

// False means that nothing was saved and the user has been told why; the caller must then keep the
// window open.
bool Window_preferences::SaveDataForAgent()
{
    const QString text =
        AgentControlFiles::SettingsText(ChkLaunch->isChecked(), PpmHour->currentText(), PpmMinute->currentText());
    const QString file = supportFile(AgentControlFiles::SettingsFile);
    if (KestrinShared::WriteAllText(file, text))
        return true;
    // Taken at once, because the calls that follow may change errno before the cause of the
    // failure is looked at.
    const int error = errno;
    // The window stays open with the choice, so that nothing of it is lost: the user reads why.
    const bool full = DiskRoom::failedForRoom(QFileInfo(file).absolutePath(), 0, error, text.toUtf8().size() + 1);
    // The advice depends on the cause: with a full disk another try helps only after room is made,
    // otherwise the user gets the path that could not be written.
    Dialogs::message(QStringLiteral("Failed to save the time to launch."),
                     (full ? QStringLiteral("The disk that holds Merrowin's support folder is full. Make room on that "
                                            "disk, then choose OK again.")
                           : QStringLiteral("It could not be written to ") + QDir::toNativeSeparators(file) +
                                 QStringLiteral(". Choose OK to try again, or Cancel to leave it as it was.")) +
                         QStringLiteral("\n\nThe choice is still shown in Preferences."),
                     this, Dialogs::Icon::Stop);
    return false;
}
