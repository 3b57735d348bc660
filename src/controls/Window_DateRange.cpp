#include "controls/Window_DateRange.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "controls/ActiveWindowTracking.h"
#include "controls/GlobalFunctionsCalendar.h"
#include "controls/OKCancelControl.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "platform/Dialogs.h"
#include "platform/FontMap.h"
#include "support/AppShared.h"

namespace {
// clang-format off
const QString kOnlyFromVersion3 = QStringLiteral("This function can only remove demo data if you started use Merrowin from version 3.0 and above.");
// clang-format on

// The layout's text sizes count a point as one pixel, as the screens it was drawn for did;
// sizes in screen points would outgrow the labels at 96 dpi.
QFont layoutFont(int points, bool bold = false)
{
    QFont f = FontMap::font(QStringLiteral("System"), 0, bold);
    f.setPixelSize(points);
    return f;
}

// Shows `text` in `label` whole: a text wider than the label (a long date, a long note) is
// set a little smaller until it fits, never cut.
void showWhole(QLabel* label, const QString& text, int points)
{
    QFont f = label->font();
    f.setPixelSize(points);
    const int room = label->contentsRect().width();
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(text) > room)
        f.setPixelSize(f.pixelSize() - 1);
    label->setFont(f);
    label->setText(text);
}

constexpr int kNoteSize = 12;
constexpr int kDateSize = 11;
} // namespace

Window_DateRange::Window_DateRange(QWidget* parent) : QDialog(parent)
{
    setFixedSize(428, 184);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    const QFont system = layoutFont(kNoteSize);
    const QFont bold11 = layoutFont(kDateSize, true);
    const QFont size12 = layoutFont(12);

    SttNote = new QLabel(this);
    SttNote->setObjectName(QStringLiteral("SttNote"));
    SttNote->setGeometry(20, 14, 361, 20);
    SttNote->setFont(system);
    SttStartDate = new QLabel(this);
    SttStartDate->setObjectName(QStringLiteral("SttStartDate"));
    SttStartDate->setGeometry(20, 58, 185, 20);
    SttStartDate->setFont(bold11);
    SttEndDate = new QLabel(this);
    SttEndDate->setObjectName(QStringLiteral("SttEndDate"));
    SttEndDate->setGeometry(223, 58, 185, 20);
    SttEndDate->setFont(bold11);
    SttEndDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PbnCalFrom = new QPushButton(QStringLiteral("Calendar"), this);
    PbnCalFrom->setObjectName(QStringLiteral("PbnCalFrom"));
    PbnCalFrom->setGeometry(20, 83, 115, 20);
    PbnCalFrom->setFont(size12);
    PbnCalFrom->setAutoDefault(false);
    StaticText2 = new QLabel(QStringLiteral("to"), this);
    StaticText2->setGeometry(164, 83, 100, 20);
    StaticText2->setFont(system);
    StaticText2->setAlignment(Qt::AlignCenter);
    PbnCalTo = new QPushButton(QStringLiteral("Calendar"), this);
    PbnCalTo->setObjectName(QStringLiteral("PbnCalTo"));
    PbnCalTo->setGeometry(293, 83, 115, 20);
    PbnCalTo->setFont(size12);
    PbnCalTo->setAutoDefault(false);
    PtnRemoveDemo = new QPushButton(QStringLiteral("Delete Demo Data"), this);
    PtnRemoveDemo->setObjectName(QStringLiteral("PtnRemoveDemo"));
    PtnRemoveDemo->setGeometry(20, 142, 149, 22);
    PtnRemoveDemo->setFont(system);
    PtnRemoveDemo->setAutoDefault(false);
    OKCancelButtons = new OKCancelControl(this);
    OKCancelButtons->setObjectName(QStringLiteral("OKCancelButtons"));
    OKCancelButtons->setGeometry(236, 142, 172, 25);
    OKCancelButtons->setCancelButtonText(QStringLiteral("Cancel"));
    OKCancelButtons->setActionButtonText(QStringLiteral("OK"));
    OKCancelButtons->setActionButtonEnabled(false);

    setTabOrder(PbnCalFrom, PbnCalTo);
    setTabOrder(PbnCalTo, PtnRemoveDemo);
    setTabOrder(PtnRemoveDemo, OKCancelButtons);

    PtnRemoveDemo_Open();

    connect(PbnCalFrom, &QPushButton::clicked, this, &Window_DateRange::PbnCalFrom_Action);
    connect(PbnCalTo, &QPushButton::clicked, this, &Window_DateRange::PbnCalTo_Action);
    connect(PtnRemoveDemo, &QPushButton::clicked, this, &Window_DateRange::PtnRemoveDemo_Action);
    connect(OKCancelButtons, &OKCancelControl::OKAction, this, &Window_DateRange::OKCancelButtons_OKAction);
    connect(OKCancelButtons, &OKCancelControl::CancelAction, this, &Window_DateRange::OKCancelButtons_CancelAction);
}

bool Window_DateRange::ShowDialog(std::optional<Date>& start, std::optional<Date>& end, bool showDemoButton,
                                  const QString& actionText, const QString& title, const QString& note, QWidget* parent)
{
    // Every call works on a freshly built window.
    Window_DateRange dialog(parent);
    return dialog.run(start, end, showDemoButton, actionText, title, note, parent);
}

bool Window_DateRange::run(std::optional<Date>& start, std::optional<Date>& end, bool showDemoButton,
                           const QString& actionText, const QString& title, const QString& note, QWidget* parent)
{
    // A diary that cannot be read has been told, and has no days to pick a range of.
    if (m_diaryUnread)
        return false;
    if (!showDemoButton)
        PtnRemoveDemo->setVisible(false);
    OKCancelButtons->setActionButtonText(actionText);
    OKCancelButtons->setActionButtonEnabled(true);
    OKCancelButtons->setCancelButtonText(QStringLiteral("Cancel"));
    setWindowTitle(title);
    showWhole(SttNote, note, kNoteSize);

    const auto shownDay = []() -> Date { return AppShared::ShownDay ? AppShared::ShownDay() : Date(); };
    StartDate = start ? *start : shownDay();
    EndDate = end ? *end : shownDay();
    showWhole(SttStartDate, StartDate.LongDate(), kDateSize);
    showWhole(SttEndDate, EndDate.LongDate(), kDateSize);

    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    Dialogs::Shown record;
    record.kind = QStringLiteral("date-range");
    record.title = title;
    record.message = note;
    record.buttons = QStringList{OKCancelButtons->CancelButtonText(), OKCancelButtons->ActionButtonText()};
    const QVariant answer = Dialogs::custom(record, [this]() -> QVariant {
        exec();
        return IsOK;
    });
    if (answer.canConvert<Driver>() && answer.metaType() == QMetaType::fromType<Driver>()) {
        const Driver drive = answer.value<Driver>();
        if (drive)
            drive(this);
    } else if (answer.metaType() == QMetaType::fromType<bool>() && !IsOK) {
        if (answer.toBool())
            OKCancelButtons_OKAction();
        else
            OKCancelButtons_CancelAction();
    }

    if (IsOK) {
        start = StartDate;
        end = EndDate;
        close();
        return true;
    }
    return false;
}

void Window_DateRange::PbnCalFrom_Action()
{
    PickDate(StartDate, SttStartDate);
}

void Window_DateRange::PbnCalTo_Action()
{
    PickDate(EndDate, SttEndDate);
}

// Lets the user pick `date` on the calendar, starting from its current value, and shows the
// pick in `shown`. The calendar's activation does not count as a change of active window.
void Window_DateRange::PickDate(Date& date, QLabel* shown)
{
    const Date from = date;
    AppShared::ActiveChangeException = true;
    const Date chosen = GlobalFunctions::GetDateFromCalendar(from, this);
    AppShared::ActiveChangeException = false;
    date = chosen;
    showWhole(shown, date.LongDate(), kDateSize);
}

void Window_DateRange::PtnRemoveDemo_Open()
{
    if (!GlobalFunctions::db) {
        PtnRemoveDemo->setEnabled(false);
        return;
    }
    const QString place = QStringLiteral("MerDatabase.SqlIsExisted");
    bool connected = true;
    const SqlHelpers::Exists demo =
        GlobalFunctions::db->SqlIsExisted(QStringLiteral("SELECT * FROM Merdate WHERE demo=0"), {}, &connected);
    if (demo.failed()) {
        // A diary that could not be read has no days to pick a range of, nor any that are known
        // not to be demo days: told once, and the window does not open.
        m_diaryUnread = true;
        if (connected)
            SqlHelpers::ShowUnread(demo.failure(), place, QStringLiteral("Your diary could not be read"));
        else
            SqlHelpers::ShowConnectFailure(demo.failure(), place);
        return;
    }
    PtnRemoveDemo->setEnabled(demo.value());
}

void Window_DateRange::PtnRemoveDemo_Action()
{
    Dialogs::MessageBox ask;
    ask.title = QStringLiteral("Clear demo data");
    ask.message = QStringLiteral("Your database may include a month of demo data. Would you like to delete it?");
    ask.icon = Dialogs::Icon::Note;
    ask.actionCaption = QStringLiteral("Yes");
    ask.alternateCaption = QStringLiteral("No");
    ask.escapeButton = Dialogs::Button::Alternate;
    ask.parent = this;
    if (Dialogs::showMessageBox(ask) != Dialogs::Button::Action)
        return;

    // DeleteDemoData makes the backup copy of the diary before it removes anything.
    const qint32 removed = GlobalFunctions::DeleteDemoData();
    if (removed < 0)
        return; // the days could not be counted: told, and nothing was removed
    if (removed == 0)
        Dialogs::message(QStringLiteral("Failed to remove demo data.") + QStringLiteral("\n") + kOnlyFromVersion3,
                         QString(), this);
    else
        Dialogs::message(QStringLiteral("Demo data is removed successfully."), QString(), this);

    // The main window reloads what it shows from the diary.
    if (AppShared::MainWindowLoaded)
        Q_EMIT AppShared::notices()->DemoDataRemoved();
    close();
}

void Window_DateRange::OKCancelButtons_OKAction()
{
    IsOK = true;
    hide();
}

void Window_DateRange::OKCancelButtons_CancelAction()
{
    close();
}

void Window_DateRange::changeEvent(QEvent* event)
{
    ActiveWindowTracking::follow(
        this, event, [this] { Window_Activate(); }, [this] { Window_Deactivate(); });
    QDialog::changeEvent(event);
}

void Window_DateRange::Window_Activate()
{
    ActiveWindowTracking::activated(this);
}

void Window_DateRange::Window_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}
