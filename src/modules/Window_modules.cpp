/*
 * Edits a module and its fields on a working copy: MData holds the module, MFields its fields, and
 * SaveModuleToDB writes both in one transaction. Each field row carries its field's TempID, which
 * ties the two together whatever the order, and the last row is the add row. The property controls
 * show one field at a time: SaveValuesToMField takes them into the field at CurrListIndex before
 * LoadFieldFromMField shows another. InnerModChanged, InnerFieldTypeChanged, m_filling and
 * m_quietSelection keep the window's own changes from passing as the user's. Creating or deleting
 * a module reaches the database at once.
 */
#include "modules/Window_modules.h"

#include "app/Pictures.h"
#include "app/Window_main.h"
#include "controls/ActiveWindowTracking.h"
#include "controls/DateTimeBox.h"
#include "controls/GradientButton.h"
#include "database/MerDatabase.h"
#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "modules/DateTimeInputDialog.h"
#include "modules/ModAdvancedDialog.h"
#include "modules/ModController.h"
#include "modules/ModNameInputDialog.h"
#include "modules/ModReorderDialog.h"
#include "modules/ModRowList.h"
#include "modules/ModShared.h"
#include "modules/ModSheetDialog.h"
#include "platform/BusyWork.h"
#include "platform/Dialogs.h"
#include "platform/SqlDatabase.h"
#include "support/AppShared.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <iterator>
#include <functional>
#include <optional>

namespace {

// The editor last constructed, handed out by instance(). A QPointer turns null by itself when its
// window is destroyed, so no stale pointer is left behind after ShowModal.
QPointer<Window_modules> s_open;

// The controls are made as those of the module dialogs are.
using Parts = ModSheetDialog;

// Characters kept of a field's title: a title of 60 is cut to its first 50, both in the row and in
// the field.
constexpr int kTitleLimit = 50;
// Counted on the entries of the module list, so a new module whose save failed counts as well.
constexpr int kModuleLimit = 50;
// The field list's rows at the limit: 50 fields and the add row.
constexpr int kFieldRowLimit = 51;
// Both columns use Qt::UserRole, each for something else: the icon column for the name of the
// picture drawn, the title column for the field's TempID.
constexpr int kIconColumn = 0;
constexpr int kTitleColumn = 1;

const QString kSaveQuestion = QStringLiteral("Do you want to save your changes?");
const QString kReading = QStringLiteral("Merrowin is reading your diary.");

// The module, by its id or by its name, and its fields, on the connection open for them: false
// when either could not be read (`failure` says why); `found` false when there is no such module.
bool readModule(ModData& module, bool byID, SqlDatabase& conn, bool& found, QList<ModField>& fields,
                SqlHelpers::Failure& failure)
{
    // The fields are asked for only when the module exists, so a missing module is a successful
    // read with `found` false. When only the fields fail, `found` is true and the result false,
    // which is why the callers test both.
    const SqlHelpers::Exists loaded = module.Load(byID);
    bool read = loaded.ok();
    found = read && loaded.value();
    if (found) {
        const SqlHelpers::ReadAnswer<QList<ModField>> all = module.GetAllFields();
        read = all.ok();
        if (read)
            fields = all.value();
    }
    if (!read)
        failure = {conn.ErrorCode(), conn.ErrorMessage()};
    return read;
}

// Whether a module or a field to be deleted holds data, read behind the busy window; one never
// stored holds none. A check that failed is told (`notDeleted`, and why), and what it asked of
// stays, unasked.
enum class Holds
{
    Nothing,
    Data,
    Unknown,
};
Holds holdsData(bool stored, const std::function<SqlHelpers::Exists()>& check, const QString& place,
                const QString& notDeleted, QWidget* parent)
{
    // Stays empty for something never stored, since the check is not run; the last line then takes
    // the empty value as no data.
    std::optional<SqlHelpers::Exists> filled;
    if (stored)
        BusyWork::run(
            kReading, [&] { filled.emplace(check()); }, parent);
    if (filled && filled->failed()) {
        SqlHelpers::ShowUnread(filled->failure(), place, notDeleted);
        return Holds::Unknown;
    }
    return filled && filled->value() ? Holds::Data : Holds::Nothing;
}
const QString kModuleNotSaved = QStringLiteral("The module was not saved");
// clang-format off
const QString kOwnModuleChange = QStringLiteral("It's a module created by yourself. Modifying an existed module may cause some data you filled lost.");
const QString kBuiltinModuleChange = QStringLiteral("It's a builtin module provided by Merrowin. You're not recommended to modify it.");
const QString kOwnModuleRemoval = QStringLiteral("If you remove it, data filled for this module will be lost. If you no longer need this module, you can hide it instead.");
const QString kBuiltinModuleRemoval = QStringLiteral("It isn't recommended to remove this module, since it's a prebuilt module. If you no longer need the module, you can hide it instead.");
const QString kTypeChangeLoss = QStringLiteral("You have already filled some data for this field. If you change its type, some values will be hide or lost.");
// clang-format on

GradientButton* gradientButton(QWidget* parent, const char* name, const QString& icon, const QRect& geometry)
{
    // The button is made hidden. The TB..._Open methods show it and move it to the height of the
    // module list.
    auto* b = new GradientButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setIcon(Pictures::get(icon));
    // The disabled picture has the icon's name with "Dis" after it, as in "Plus" and "PlusDis";
    // "Minus" is the exception, with "MinDis".
    b->setDisableIcon(
        Pictures::get(icon == QLatin1String("Minus") ? QStringLiteral("MinDis") : icon + QStringLiteral("Dis")));
    b->setFocusPolicy(Qt::NoFocus);
    b->hide();
    return b;
}

// Whether the window shows the control (its own visibility, whether or not the window is up).
bool shown(const QWidget* w)
{
    return !w->isHidden();
}

// An ordinary module's PreBuilt text: empty or "0".
bool ordinary(const ModData& module)
{
    return module.PreBuilt.Value.isEmpty() || module.PreBuilt.Value == QLatin1String("0");
}

// A default date typed as the user writes dates: the program's short date ("5/1/10" or
// "5/1/2010", optionally followed by a time "1:45 PM" or "13:45"), the SQL date, or the system's
// short or long date. False for an empty text and for anything else.
bool readTypedDate(const QString& text, Date& date)
{
    // Trims the text and turns each run of blanks into one space. The pattern below then splits at
    // the first space: "5/1/10 1:45 PM" gives the day "5/1/10" and the time "1:45 PM".
    const QString typed = text.simplified();
    if (typed.isEmpty())
        return false;
    static const QRegularExpression split(QStringLiteral("^(\\S+)(?:\\s+(.+))?$"));
    const QRegularExpressionMatch parts = split.match(typed);
    const QString dayText = parts.captured(1);
    const QString timeText = parts.captured(2);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QDate day;
    // Qt reads a two-digit year as 19xx, so "5/1/10" comes out as 1910 and is moved to 2010,
    // "5/1/69" becomes 2069 and "5/1/75" stays 1975. "M/d/yyyy" does not end in "/yy", so a year
    // typed in full is not moved.
    for (const QString& format : {QStringLiteral("M/d/yy"), QStringLiteral("M/d/yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        day = english.toDate(dayText, format);
        if (day.isValid()) {
            // Two-digit years belong to the years the date box offers.
            if (format.endsWith(QLatin1String("/yy")) && day.year() < 1970)
                day = day.addYears(100);
            break;
        }
    }
    QTime time(0, 0);
    // The system's forms are tried on the whole text, because a long date has spaces of its own. A
    // date found this way gets the time 0:00.
    if (!day.isValid()) {
        const QLocale system = QLocale::system();
        for (const QLocale::FormatType form : {QLocale::ShortFormat, QLocale::LongFormat}) {
            day = system.toDate(typed, form);
            if (day.isValid())
                break;
        }
    } else if (!timeText.isEmpty()) {
        // The first two forms need AM or PM, so "13:45" is left for the third. A day followed by
        // something that is no time, such as "5/1/10 noon", makes the whole text unreadable
        // instead of losing its end.
        for (const QString& format : {QStringLiteral("h:mm AP"), QStringLiteral("h:mm ap"), QStringLiteral("H:mm")}) {
            time = english.toTime(timeText, format);
            if (time.isValid())
                break;
        }
        if (!time.isValid())
            return false;
    }
    if (!day.isValid())
        return false;
    date = Date(day.year(), day.month(), day.day(), time.hour(), time.minute(), 0);
    return true;
}

// The options as stored: one carriage return between lines, whatever the line ends typed.
QString storedOptions(const QString& text)
{
    // The two-character line ends go first. In the other order "A\r\nB" would become "A\r\rB" and
    // gain an empty option.
    QString options = text;
    options.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    options.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return options;
}

// The way back from storedOptions, for the edit box: "A\rB" is shown as two lines. Pairs are
// replaced first here too, so that one line end does not show as two.
QString shownOptions(const QString& stored)
{
    QString options = stored;
    options.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    options.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return options;
}

} // namespace

// Builds the controls at fixed places, connects them and then loads the module and the module
// list. The handlers are connected before anything is loaded, so the loading depends on the quiet
// flags to keep them from running as if the user had acted.
Window_modules::Window_modules(QWidget* parent) : QDialog(parent)
{
    s_open = this;
    setObjectName(QStringLiteral("Window_modules"));
    setWindowTitle(QStringLiteral("Modules Setting"));
    setFixedSize(610, 526);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    ModulesList = new QComboBox(this);
    ModulesList->setObjectName(QStringLiteral("ModulesList"));
    ModulesList->setGeometry(20, 14, 435, 21);
    auto* fields = new ModRowList({QStringLiteral(" "), QStringLiteral("Fields")}, 20, this);
    FieldsList = fields;
    FieldsList->setObjectName(QStringLiteral("FieldsList"));
    FieldsList->setGeometry(20, 48, 170, 390);
    FieldsList->setIconSize(QSize(16, 16));
    FieldsList->header()->setStretchLastSection(true);
    FieldsList->setColumnWidth(kIconColumn, 24);
    FieldsList->viewport()->setMouseTracking(true);
    BBnRemove = Parts::pushButton(this, "BBnRemove", QStringLiteral("-"), {498, 13, 28, 22});
    BBnAdd = Parts::pushButton(this, "BBnAdd", QStringLiteral("+"), {467, 13, 28, 22});
    OKButton = Parts::pushButton(this, "OKButton", QStringLiteral("OK"), {418, 486, 80, 20});
    CancelButton = Parts::pushButton(this, "CancelButton", QStringLiteral("Cancel"), {510, 486, 80, 20});
    SttType = Parts::control<QLabel>(this, "SttType", QStringLiteral("Field Type"), {205, 48, 216, 20});
    PpmType = new QComboBox(this);
    PpmType->setObjectName(QStringLiteral("PpmType"));
    PpmType->setGeometry(205, 74, 385, 20);
    // The position of an entry is used as the type's value: currentIndex() is compared with
    // ModField::Text and the others and stored in field.Type. The order of TypeNames must
    // therefore follow those values.
    PpmType->addItems(ModField::TypeNames());
    SttOption = Parts::control<QLabel>(this, "SttOption", QStringLiteral("Options in List"), {205, 106, 216, 20});
    SttOption->setEnabled(false);
    EdfOptions = new QPlainTextEdit(this);
    EdfOptions->setObjectName(QStringLiteral("EdfOptions"));
    EdfOptions->setGeometry(205, 128, 385, 157);
    EdfOptions->setTabChangesFocus(true);
    EdfOptions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EdfOptions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EdfOptions->setEnabled(false);
    Parts::LimitLength(EdfOptions, 10000);
    SttUnit = Parts::control<QLabel>(this, "SttUnit", QStringLiteral("Unit Showed (Optional)"), {205, 297, 216, 20});
    EdfUnit = new QLineEdit(this);
    EdfUnit->setObjectName(QStringLiteral("EdfUnit"));
    EdfUnit->setGeometry(205, 320, 385, 22);
    EdfUnit->setMaxLength(100);
    EdfDefaultValue = new QLineEdit(this);
    EdfDefaultValue->setObjectName(QStringLiteral("EdfDefaultValue"));
    EdfDefaultValue->setGeometry(205, 378, 385, 22);
    EdfDefaultValue->setMaxLength(1000);
    SttDefault =
        Parts::control<QLabel>(this, "SttDefault", QStringLiteral("Default Value (Optional)"), {205, 355, 216, 20});
    ChkAutoFill = Parts::control<QCheckBox>(
        this, "ChkAutoFill", QStringLiteral("Fill What the Last Time Entered Automatically"), {205, 418, 375, 20});
    ChkHide = Parts::control<QCheckBox>(this, "ChkHide", QStringLiteral("Hide This Module"), {20, 454, 234, 20});
    TBRemove = gradientButton(this, "TBRemove", QStringLiteral("Minus"), {535, 42, 28, 22});
    TBAdd = gradientButton(this, "TBAdd", QStringLiteral("Plus"), {508, 42, 28, 22});
    // The controls placed from x 619 on lie outside the window, which is 610 wide. Event_Open
    // moves them in, over or beside the unit and default value controls, and SetSpecialFields
    // shows the ones that fit the field's type.
    SttKind = Parts::control<QLabel>(this, "SttKind", QStringLiteral("Kind"), {619, 297, 100, 20});
    SttKind->hide();
    RbnDateTime = Parts::control<QRadioButton>(this, "RbnDateTime", QStringLiteral("Date Time"), {619, 321, 90, 20});
    RbnDateOnly = Parts::control<QRadioButton>(this, "RbnDateOnly", QStringLiteral("Date Only"), {710, 321, 90, 20});
    RbnTimeOnly = Parts::control<QRadioButton>(this, "RbnTimeOnly", QStringLiteral("Time Only"), {806, 321, 90, 20});
    RbnTimeOnly->setChecked(true);
    for (QRadioButton* kind : {RbnDateTime, RbnDateOnly, RbnTimeOnly})
        kind->hide();
    // A parent of their own for Yes and No. Qt makes radio buttons with the same parent exclude
    // one another, so without it choosing Yes would clear the chosen date kind.
    CanvasValue = new QWidget(this);
    CanvasValue->setObjectName(QStringLiteral("CanvasValue"));
    CanvasValue->setGeometry(619, 378, 268, 22);
    CanvasValue->setFocusPolicy(Qt::NoFocus);
    CanvasValue->hide();
    RbnDefaultNo =
        Parts::control<QRadioButton>(CanvasValue, "RbnDefaultNo", QStringLiteral("No"), {714 - 619, 0, 80, 20});
    RbnDefaultNo->setChecked(true);
    RbnDefaultYes =
        Parts::control<QRadioButton>(CanvasValue, "RbnDefaultYes", QStringLiteral("Yes"), {621 - 619, 0, 84, 20});
    RbnDefaultNo->hide();
    RbnDefaultYes->hide();
    BBnRename = Parts::pushButton(this, "BBnRename", QStringLiteral("Rename"), {529, 13, 61, 22});
    PbnAdvanced = Parts::pushButton(this, "PbnAdvanced", QStringLiteral("Advanced..."), {298, 486, 108, 20});
    PbnAdvanced->hide();
    TBRename = gradientButton(this, "TBRename", QStringLiteral("Rename"), {562, 42, 28, 22});
    DateTimeSetter = new DateTimeBox(this);
    DateTimeSetter->setObjectName(QStringLiteral("DateTimeSetter"));
    DateTimeSetter->setGeometry(619, 410, 380, 22);
    // The same hundred years into which readTypedDate moves a two-digit year.
    DateTimeSetter->YearStart = 1970;
    DateTimeSetter->YearEnd = 2069;
    // Matches RbnTimeOnly, checked above. It has to be set by hand because the connection that
    // takes the mode from the kind buttons is made only further down.
    DateTimeSetter->setMode(0);
    DateTimeSetter->hide();
    CheckNotUse = Parts::control<QCheckBox>(this, "CheckNotUse", QStringLiteral("Don't Use"), {619, 355, 120, 20});
    CheckNotUse->hide();
    PbnAdvanced1 = Parts::pushButton(this, "PbnAdvanced1", QStringLiteral("Reorder Modules..."), {20, 486, 170, 20});
    PbnAdvanced1->hide();

    // Without this, Tab would follow the order in which the controls were made, which is not the
    // order of their use. setTabOrder links two controls at a time, so the loop goes through
    // neighbouring pairs.
    QWidget* order[] = {ModulesList,     BBnAdd,        BBnRemove,    BBnRename,   FieldsList,  PpmType,
                        EdfOptions,      EdfUnit,       RbnDateTime,  RbnDateOnly, RbnTimeOnly, CheckNotUse,
                        EdfDefaultValue, RbnDefaultYes, RbnDefaultNo, ChkAutoFill, ChkHide,     PbnAdvanced1,
                        PbnAdvanced,     OKButton,      CancelButton};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(ModulesList, &QComboBox::currentIndexChanged, this, &Window_modules::ModulesList_Change);
    fields->DragReorderRows = [this](int newPosition) { return FieldsList_DragReorderRows(newPosition); };
    connect(FieldsList, &RowListWidget::RowDropped, this, &Window_modules::fieldsDropped);
    connect(FieldsList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_quietSelection)
            FieldsList_Change();
    });
    connect(FieldsList, &RowListWidget::CellEditEnded, this, &Window_modules::FieldsList_CellAction);
    // Keys arrive at the list and mouse events at its viewport, so both are watched; eventFilter
    // tells them apart by the object.
    FieldsList->installEventFilter(this);
    FieldsList->viewport()->installEventFilter(this);
    connect(BBnAdd, &QPushButton::clicked, this, &Window_modules::CreateNewModule);
    connect(TBAdd, &GradientButton::Action, this, &Window_modules::CreateNewModule);
    connect(BBnRemove, &QPushButton::clicked, this, &Window_modules::AskAndRemoveModule);
    connect(TBRemove, &GradientButton::Action, this, &Window_modules::AskAndRemoveModule);
    connect(BBnRename, &QPushButton::clicked, this, &Window_modules::RenameModule);
    connect(TBRename, &GradientButton::Action, this, &Window_modules::RenameModule);
    connect(OKButton, &QPushButton::clicked, this, &Window_modules::OKButton_Action);
    connect(CancelButton, &QPushButton::clicked, this, &Window_modules::CancelButton_Action);
    connect(PbnAdvanced, &QPushButton::clicked, this, &Window_modules::PbnAdvanced_Action);
    connect(PbnAdvanced1, &QPushButton::clicked, this, &Window_modules::PbnAdvanced1_Action);
    connect(PpmType, &QComboBox::currentIndexChanged, this, &Window_modules::PpmType_Change);

    // The user's edits of the property controls; the window's own settings of them raise none of
    // these (or pass while m_filling is set).
    connect(EdfOptions, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            edited();
    });
    for (QLineEdit* edit : {EdfUnit, EdfDefaultValue})
        connect(edit, &QLineEdit::textEdited, this, &Window_modules::edited);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             ChkAutoFill, ChkHide, CheckNotUse, RbnDefaultYes, RbnDefaultNo, RbnDateTime, RbnDateOnly, RbnTimeOnly})
        connect(b, &QAbstractButton::clicked, this, &Window_modules::edited);
    connect(DateTimeSetter, &DateTimeBox::Change, this, &Window_modules::edited);
    // The kind buttons set the date box's parts, whoever selects them.
    const auto mode = [this](QRadioButton* kind, int value) {
        connect(kind, &QRadioButton::toggled, this, [this, value](bool on) {
            if (on)
                DateTimeSetter->setMode(value);
        });
    };
    // The same numbers are stored as a field's DateContent: "2" for date and time, "1" for the
    // date only, "0" for the time only.
    mode(RbnDateTime, 2);
    mode(RbnDateOnly, 1);
    mode(RbnTimeOnly, 0);

    openControls();
    Event_Open();
}

// The child widgets are destroyed by the base class, after this destructor has run. A selection or
// index change raised while they go would otherwise still call handlers of a window that is
// already partly gone.
Window_modules::~Window_modules()
{
    FieldsList->disconnect(this);
    ModulesList->disconnect(this);
    PpmType->disconnect(this);
}

Window_modules* Window_modules::instance()
{
    return s_open.data();
}

// Runs one editor from its opening to its closing. The editor is a local object, so it is gone,
// and instance() gives null, once this returns.
void Window_modules::ShowModal(Window_main* window)
{
    Window_modules editor(window);
    // No other window of the program takes input while the editor is open.
    editor.setWindowModality(Qt::ApplicationModal);
    Dialogs::Shown record;
    record.kind = QStringLiteral("Window_modules");
    record.title = editor.windowTitle();
    record.sheet = window != nullptr;
    Dialogs::execOrDrive(&editor, record);
    // Covers an ending that did not pass through done: Event_Close still runs before the editor is
    // destroyed.
    if (!editor.m_closed)
        editor.done(QDialog::Rejected);
}

// ---- Opening, activation, closing ------------------------------------------------------------

void Window_modules::openControls()
{
    ModulesList_Open();
    FieldsList_Open();
    BBnRemove_Open();
    BBnAdd_Open();
    TBRemove_Open();
    TBAdd_Open();
    BBnRename_Open();
    PbnAdvanced_Open();
    TBRename_Open();
    PbnAdvanced1_Open();
}

// Puts the controls in their places, reads the module that ModCustomID names (-1 for none), its
// fields and the names of all modules, and shows them. Without a module to select, the editor
// starts with the field list and the module commands disabled, and a module can still be picked or
// created.
void Window_modules::Event_Open()
{
    // The two buttons trade captions, so the right one, CancelButton, is the one that saves. Code
    // that deals with them must go by the caption, as buttonAction does, or allow for the swap, as
    // enableModuleControls does.
    OKButton->setText(QStringLiteral("Cancel"));
    CancelButton->setText(QStringLiteral("OK"));

    SttKind->move(SttUnit->x(), SttKind->y());
    // With EdfUnit at 205, the three kinds come to stand at 245, 345 and 445.
    RbnDateTime->move(EdfUnit->x() + 40, RbnDateTime->y());
    RbnDateOnly->move(RbnDateTime->x() + 100, RbnDateOnly->y());
    RbnTimeOnly->move(RbnDateOnly->x() + 100, RbnTimeOnly->y());
    CanvasValue->move(EdfDefaultValue->x() + 100, CanvasValue->y());
    // These positions count from the left edge of CanvasValue: Yes starts at 2 and is 84 wide, so
    // No goes to 91.
    RbnDefaultNo->move(RbnDefaultYes->x() + RbnDefaultYes->width() + 5, RbnDefaultNo->y());
    DateTimeInputDialog::ShowInBox(DateTimeSetter, Date());
    DateTimeSetter->move(EdfDefaultValue->pos());
    CheckNotUse->setChecked(true);
    // Moves the box left by its own width, from 619 to 499, where it ends at the right of the
    // default value's heading.
    CheckNotUse->move(CheckNotUse->x() - CheckNotUse->width(), CheckNotUse->y());

    // The reads of the opening are one action: a diary that cannot be opened is told once.
    // They run behind the busy window, on one connection, as the choice of a module does.
    const SqlHelpers::OneAction action;
    ModData module;
    module.ID = ModData::ModCustomID;
    bool read = true;
    bool found = false;
    bool listed = false;
    QList<ModField> fields;
    QStringList names;
    SqlHelpers::Failure failure;
    SqlHelpers::Failure listFailure;
    BusyWork::run(
        kReading,
        [&] {
            ModShared::Connection conn(QStringLiteral("Window_modules.Event_Open"),
                                       {.quiet = true, .failure = &failure});
            if (!conn.ok()) {
                // Without a connection the module counts as unread only if there was one to read.
                // With ID -1 only the missing list of names is reported.
                read = module.ID == -1;
                listFailure = failure;
                return;
            }
            if (module.ID != -1)
                read = readModule(module, true, *conn, found, fields, failure);
            const SqlHelpers::ReadAnswer<QStringList> all = ModData::ListAllModules();
            listed = all.ok();
            if (listed)
                names = all.value();
            else
                listFailure = all.failure();
        },
        this);
    // A module that was found but whose fields could not be read is not taken over. MData stays
    // blank, so there is nothing that a save could write over the stored module.
    MData = ModData();
    if (found && read) {
        MData = module;
        ChkHide->setChecked(ModShared::IsYes(MData.Hide.Value));
        showFields(fields);
    } else {
        MFields.clear();
        clearFieldsList();
        ChkHide->setChecked(false);
    }
    // Filling the list chooses nothing: the module loaded (if any) is selected afterwards.
    InnerModChanged = true;
    for (const QString& name : std::as_const(names))
        ModulesList->addItem(name);
    // A combo box makes the first entry added to it the current one, so the choice has to be taken
    // back.
    ModulesList->setCurrentIndex(-1);
    InnerModChanged = false;
    if (MData.ID != -1)
        selectModuleEntry(MData.Name);
    EnableAllField(false);
    // Also the case when the module was read but the names were not: it has no entry to select, so
    // its commands are not offered.
    if (ModulesList->currentIndex() < 0) {
        FieldsList->setEnabled(false);
        enableModuleControls(false);
    }
    HighlightLine = -1;
    PressedLine = -1;
    DrawAddRemoveIcons();
    // showFields numbers the fields from 0, so three fields leave 2 as the last number given and
    // no fields leave -1. A field added later gets the next number.
    LastFieldTempID = qint32(MFields.size()) - 1;
    IsModChanged = false;
    if (!read)
        tellUnread(module.Name, failure);
    else if (!listed)
        SqlHelpers::ShowUnread(listFailure, QStringLiteral("ModData.ListAllModules"),
                               QStringLiteral("The list of your modules could not be read"));
}

void Window_modules::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_modules::Event_Activate()
{
    ActiveWindowTracking::activated(this);
}

void Window_modules::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}

// The two buttons, Escape and the close box all end here. ShowModal may call it too, so m_closed
// lets Event_Close run only once.
void Window_modules::done(int result)
{
    QDialog::done(result);
    if (!m_closed) {
        m_closed = true;
        Event_Close();
    }
}

// The controller is refreshed after a cancelled edit as well, because a module created or deleted
// in the editor is already stored by then.
void Window_modules::Event_Close()
{
    Window_main* main = Window_main::existing();
    if (main && main->ModCtrl)
        main->ModCtrl->Refresh();
}

void Window_modules::keyPressEvent(QKeyEvent* event)
{
    // Neither bottom button answers Return; Escape closes the window as its close box does
    // (the dialog's own handling), writing nothing.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void Window_modules::OKButton_Action()
{
    buttonAction(OKButton);
}

void Window_modules::CancelButton_Action()
{
    buttonAction(CancelButton);
}

// Goes by the caption, since Event_Open swaps the captions of the two buttons: the one that reads
// "OK", in whatever letter case, saves, and the other closes without saving.
void Window_modules::buttonAction(const QPushButton* pressed)
{
    if (pressed->text().compare(QStringLiteral("OK"), Qt::CaseInsensitive) == 0)
        OKButtonClick();
    else
        done(QDialog::Rejected);
}

void Window_modules::OKButtonClick()
{
    // A failed save keeps the window open with the edits.
    if (IsModChanged && !SaveModuleToDB())
        return;
    done(QDialog::Accepted);
}

// ---- Control openings ------------------------------------------------------------------------

void Window_modules::ModulesList_Open()
{
    // Widens the list from 435 to 467 pixels. It then ends at x 487, short of the icon buttons,
    // which start at 508.
    ModulesList->resize(ModulesList->width() + 32, ModulesList->height());
}

// Gives the list its add row. From here on the last row is always that one, and the other methods
// count on it: the fields are in rows 0 to count - 2.
void Window_modules::FieldsList_Open()
{
    FieldsList->header()->setSectionsClickable(false);
    appendAddRow();
}

// The text buttons beside the module list stay hidden. TBAdd, TBRemove and TBRename are shown in
// their place and are connected to the same methods.
void Window_modules::BBnAdd_Open()
{
    BBnAdd->hide();
}

void Window_modules::BBnRemove_Open()
{
    BBnRemove->hide();
}

void Window_modules::BBnRename_Open()
{
    BBnRename->hide();
}

void Window_modules::TBAdd_Open()
{
    TBAdd->show();
    // The icon buttons are made at y 42 and brought up here to the module list, at y 14.
    TBAdd->move(TBAdd->x(), ModulesList->y());
}

void Window_modules::TBRemove_Open()
{
    TBRemove->show();
    TBRemove->move(TBRemove->x(), ModulesList->y());
}

void Window_modules::TBRename_Open()
{
    TBRename->show();
    TBRename->move(TBRename->x(), ModulesList->y());
}

// Only the presence of the file counts; its contents are not read. It is looked for once per
// editor, so a file added while the window is open shows the button the next time.
void Window_modules::PbnAdvanced_Open()
{
    if (QFileInfo::exists(GlobalFunctions::SupportFolder() + QStringLiteral("/ShowModuleAdvanced")))
        PbnAdvanced->show();
}

void Window_modules::PbnAdvanced1_Open()
{
    if (QFileInfo::exists(GlobalFunctions::SupportFolder() + QStringLiteral("/ShowModuleAdvanced")))
        PbnAdvanced1->show();
}

// ---- Module commands -------------------------------------------------------------------------

void Window_modules::enableModuleControls(bool enable)
{
    // These need a chosen module. CancelButton is among them because it bears the caption "OK",
    // and without a module there is nothing to save. The module list, the add button and the other
    // bottom button stay usable.
    for (QWidget* w :
         std::initializer_list<QWidget*>{FieldsList, BBnRemove, TBRemove, CancelButton, BBnRename, TBRename})
        w->setEnabled(enable);
}

// Selects an entry without loading its module, as InnerModChanged makes ModulesList_Change return
// at once. Letter case does not count, and a name that is not listed leaves the selection as it
// is.
void Window_modules::selectModuleEntry(const QString& name)
{
    InnerModChanged = true;
    for (int i = 0; i < ModulesList->count(); ++i) {
        if (ModulesList->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            ModulesList->setCurrentIndex(i);
            break;
        }
    }
    InnerModChanged = false;
}

// Gives no value when the stored names could not be read; the user has been told by then, so
// callers just stop. The list is searched first because it can hold a name not stored yet, such as
// that of a module renamed since its last save. `exceptID` applies to the stored names only.
std::optional<bool> Window_modules::nameTaken(const QString& name, qint32 exceptID)
{
    for (int i = 0; i < ModulesList->count(); ++i)
        if (ModulesList->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    std::optional<SqlHelpers::Exists> stored;
    BusyWork::run(
        kReading, [&] { stored.emplace(ModData::IsExisted(name, exceptID)); }, this);
    if (stored->failed()) {
        SqlHelpers::ShowUnread(stored->failure(), QStringLiteral("MerDatabase.SqlIsExisted"),
                               QStringLiteral("The name could not be checked against your other modules"));
        return std::nullopt;
    }
    return stored->value();
}

// Changes over to the module the user picked. Unsaved edits are settled first, then an entry
// without a stored module is dropped, then the picked module is read by its name. Picking the
// module already open does nothing.
void Window_modules::ModulesList_Change()
{
    if (InnerModChanged)
        return;
    if (ModulesList->currentIndex() < 0 || ModulesList->count() == 0)
        return;
    const QString chosen = ModulesList->currentText();
    if (chosen.compare(MData.Name, Qt::CaseInsensitive) == 0)
        return;
    // When the user cancels or the save fails, the old module stays open, so the list must show
    // its name again.
    if (IsModChanged && !AskAndSaveData()) {
        selectModuleEntry(MData.Name);
        return;
    }
    const SqlHelpers::OneAction action;
    // The choice's reads run behind the busy window: on a diary that another program holds they
    // wait for it while the window goes on drawing, and what could not be read is told once.
    SqlHelpers::Failure failure;
    // The module is read into a local object. MData and MFields are replaced only when both the
    // module and its fields have been read.
    ModData module;
    module.Name = chosen;
    bool read = RemoveNoUsedRow(failure);
    bool found = false;
    QList<ModField> fields;
    if (read) {
        BusyWork::run(
            kReading,
            [&] {
                ModShared::Connection conn(QStringLiteral("ModGeneral.Load"), {.quiet = true, .failure = &failure});
                if (!conn.ok()) {
                    read = false;
                    return;
                }
                read = readModule(module, false, *conn, found, fields, failure);
            },
            this);
    }
    if (found && read) {
        MData = module;
        ChkHide->setChecked(ModShared::IsYes(MData.Hide.Value));
        showFields(fields);
    }
    if (!found || !read) {
        if (read)
            Dialogs::message(QStringLiteral("The module you selected couldn't be found."), QString(), this);
        else
            tellUnread(chosen, failure);
        // Nothing of the module left before stays behind to be saved under the chosen name, and
        // nothing of one that could not be read is there to be saved over it.
        forgetModule();
        return;
    }
    // No row is selected in the new list, so the property controls are emptied and disabled until
    // the user selects a field.
    ResetFields();
    EnableAllField(false);
    enableModuleControls(ModulesList->currentIndex() >= 0 && ModulesList->count() > 0);
    DrawAddRemoveIcons();
    IsModChanged = false;
}

// True when the caller may go on: the edits were saved or the user gave them up. False after
// Cancel and after a failed save, both of which keep the edits.
bool Window_modules::AskAndSaveData()
{
    const Dialogs::Button answer = ask(kSaveQuestion, ordinary(MData) ? kOwnModuleChange : kBuiltinModuleChange,
                                       QStringLiteral("Save"), QStringLiteral("Don't Save"));
    switch (answer) {
    case Dialogs::Button::Action:
        return SaveModuleToDB();
    case Dialogs::Button::Alternate:
        // Nothing is undone here. The edits are lost when the caller replaces MData and MFields,
        // and are still there if it stops before that.
        return true;
    case Dialogs::Button::Cancel:
        break;
    }
    return false;
}

// Asks for a name until one is free, then makes the module, lists it, selects it and saves it at
// once. Closing the name dialog without a name ends the command, and so does a check that could
// not be made.
void Window_modules::CreateNewModule()
{
    if (ModulesList->count() >= kModuleLimit) {
        Dialogs::message(QStringLiteral("You are only allowed to add up to 50 modules."), QString(), this);
        return;
    }
    if (IsModChanged && !AskAndSaveData())
        return;
    QString name;
    for (;;) {
        ModNameInputDialog dialog(this);
        name = dialog.ShowDialog(QString());
        if (name.isEmpty())
            return;
        // Against the list and every stored module, the one edited included.
        const std::optional<bool> taken = nameTaken(name, -1);
        if (!taken)
            return;
        if (!*taken)
            break;
        Dialogs::message(QStringLiteral("There is already a module with the same name, please choose another one."),
                         QString(), this);
    }
    // A new module that could not be stored goes from the list before this one comes; whether it
    // was stored must be known.
    SqlHelpers::Failure failure;
    if (!RemoveNoUsedRow(failure)) {
        SqlHelpers::ShowUnread(failure, QStringLiteral("MerDatabase.SqlIsExisted"),
                               QStringLiteral("The new module was not created"));
        return;
    }
    // The new module goes after every stored one: without their orders it is not made.
    std::optional<SqlHelpers::ReadAnswer<qint32>> order;
    BusyWork::run(
        kReading, [&] { order.emplace(ModData::GetNewOrder()); }, this);
    if (order->failed()) {
        SqlHelpers::ShowUnread(order->failure(), QStringLiteral("ModData.GetNewOrder"),
                               QStringLiteral("The new module was not created"));
        return;
    }
    // From here on the former module has left the editor. The new one has ID -1, by which the
    // other methods know that it is not in the database yet.
    MData = ModData();
    MData.Name = name;
    MData.Order = order->value();
    MFields.clear();
    clearFieldsList();
    setCurrListIndex(-1);
    ResetFields();
    EnableAllField(false);
    FieldsList->setEnabled(true);
    DrawAddRemoveIcons();
    enableModuleControls(true);
    ChkHide->setChecked(false);
    InnerModChanged = true;
    ModulesList->addItem(name);
    ModulesList->setCurrentIndex(ModulesList->count() - 1);
    InnerModChanged = false;
    LastFieldTempID = -1;
    // Set ahead of the save, which clears it only after a commit. A new module whose save failed
    // thus stays marked as changed, and the user is asked about it before leaving it for another.
    IsModChanged = true;
    SaveModuleToDB();
}

// Changes the name in memory and in the list; the database gets it with the next save. The entry
// is taken out and put back at the end of the list.
void Window_modules::RenameModule()
{
    ModNameInputDialog dialog(this);
    dialog.SttMessage->setText(QStringLiteral("Please input a new name for this new module:"));
    dialog.EdfModName->setText(ModulesList->currentText());
    dialog.EdfModName->selectAll();
    if (ModulesList->currentIndex() < 0)
        return;
    const QString name = dialog.ShowDialog(ModulesList->currentText());
    if (name.isEmpty())
        return;
    const std::optional<bool> taken = nameTaken(name, MData.ID);
    if (!taken)
        return;
    if (*taken) {
        Dialogs::message(QStringLiteral("There is already a module with the same name."), QString(), this);
        return;
    }
    MData.Name = name;
    // Removing the current entry makes the combo box choose another one. Without the flag that
    // choice would be treated as the user's and load a different module.
    InnerModChanged = true;
    ModulesList->removeItem(ModulesList->currentIndex());
    ModulesList->addItem(name);
    ModulesList->setCurrentIndex(ModulesList->count() - 1);
    InnerModChanged = false;
    IsModChanged = true;
}

void Window_modules::AskAndRemoveModule()
{
    // A module with fields or rows, or a prebuilt one, goes only when the user says so; so does
    // one whose fields could not be listed.
    bool hasFields = false;
    if (MData.ID != -1) {
        // The database is asked as well as MFields: a field removed in the editor is only flagged
        // and stays stored until the module is saved.
        const SqlHelpers::ReadAnswer<QList<qint32>> ids = MData.GetAllFieldsID();
        hasFields = ids.failed() || !ids.value().isEmpty();
    }
    for (const ModField& field : std::as_const(MFields))
        hasFields = hasFields || !field.Removed;
    // Only an ordinary module without fields gets this far, and it is deleted without a question
    // when it holds no data either. In every other case the question below decides, unless the
    // check itself failed.
    if (ordinary(MData) && !hasFields) {
        const Holds holds = holdsData(
            MData.ID != -1, [&] { return MData.IsFilledData(); }, QStringLiteral("ModData.IsFilledData"),
            QStringLiteral("The module was not deleted"), this);
        if (holds == Holds::Unknown)
            return;
        if (holds == Holds::Nothing) {
            RemoveCurrentModule();
            return;
        }
    }
    const Dialogs::Button answer =
        ask(QStringLiteral("Do you want to delete this module?"),
            ordinary(MData) ? kOwnModuleRemoval : kBuiltinModuleRemoval, QStringLiteral("Delete"));
    if (answer == Dialogs::Button::Action)
        RemoveCurrentModule();
}

void Window_modules::RemoveCurrentModule()
{
    // Delete makes the backup copy and removes everything of the module in one transaction; a
    // failure is shown there and leaves the editor as it was.
    if (MData.ID != -1 && !MData.Delete())
        return;
    InnerModChanged = true;
    for (int i = 0; i < ModulesList->count(); ++i) {
        if (ModulesList->itemText(i).compare(MData.Name, Qt::CaseInsensitive) == 0) {
            ModulesList->removeItem(i);
            break;
        }
    }
    InnerModChanged = false;
    forgetModule();
}

// Brings the editor to the state without a module. MData then has no name, so edited() marks
// nothing as changed and SaveModuleToDB writes nothing until a module is picked or created.
void Window_modules::forgetModule()
{
    MData = ModData();
    MFields.clear();
    clearFieldsList();
    setCurrListIndex(-1);
    ResetFields();
    EnableAllField(false);
    FieldsList->setEnabled(false);
    DrawAddRemoveIcons();
    enableModuleControls(false);
    InnerModChanged = true;
    ModulesList->setCurrentIndex(-1);
    InnerModChanged = false;
    ChkHide->setChecked(false);
    LastFieldTempID = -1;
    IsModChanged = false;
}

// An empty `name`, possible when the opening fails before the module's name is known, makes the
// message speak of "A module".
void Window_modules::tellUnread(const QString& name, const SqlHelpers::Failure& failure)
{
    SqlHelpers::UnreadThing thing;
    thing.what = name.isEmpty() ? QStringLiteral("A module") : QStringLiteral("The module \"") + name + QLatin1Char('"');
    thing.unknownEnding = QStringLiteral(" from your diary.");
    thing.note = QStringLiteral("It is not opened, so nothing of it is changed. Choose it again to read it once more.");
    thing.title = windowTitle();
    // While the editor is being constructed it is not on the screen yet, so the message gets no
    // parent.
    thing.parent = isVisible() ? this : nullptr;
    thing.plainText = true;
    SqlHelpers::ShowUnreadThing(failure, QStringLiteral("Window_modules"), thing);
}

// Puts what MData holds on the controls. The fields are read from the database again, so changes
// to them that were not saved are dropped.
bool Window_modules::LoadFieldFromMData()
{
    ChkHide->setChecked(ModShared::IsYes(MData.Hide.Value));
    return LoadFieldsList();
}

// Looks at the last entry only, which is where a new module is added: if no stored module has its
// name, the entry is removed. False means that the check could not be made, with the reason in
// `failure` and the list unchanged. An empty list is a success.
bool Window_modules::RemoveNoUsedRow(SqlHelpers::Failure& failure)
{
    const int last = ModulesList->count() - 1;
    if (last < 0)
        return true;
    const QString name = ModulesList->itemText(last);
    std::optional<SqlHelpers::Exists> stored;
    BusyWork::run(
        kReading, [&] { stored.emplace(ModData::IsExisted(name, -1)); }, this);
    if (stored->failed()) {
        failure = stored->failure();
        return false;
    }
    if (!stored->value()) {
        InnerModChanged = true;
        ModulesList->removeItem(last);
        InnerModChanged = false;
    }
    return true;
}

void Window_modules::PbnAdvanced_Action()
{
    if (ModulesList->currentIndex() < 0 || ModulesList->count() == 0)
        return;
    // Takes what the controls show into its field, so that MFields is up to date while the dialog
    // is open.
    SaveValuesToMField(CurrListIndex);
    ModAdvancedDialog dialog(this);
    dialog.SttModName->setText(QStringLiteral("Advanced Options for ") + ModulesList->currentText() +
                               QStringLiteral(" Module"));
    dialog.ShowDialog();
}

void Window_modules::PbnAdvanced1_Action()
{
    ModReorderDialog dialog(this);
    if (!dialog.ShowDialog() || MData.ID == -1)
        return;
    // The module edited takes its new place, so that saving it later keeps that place.
    ModShared::Connection conn(QStringLiteral("Window_modules.PbnAdvanced1_Action"));
    if (!conn.ok())
        return;
    const SqlHelpers::ReadAnswer<QString> order = ModShared::FirstValue(
        *conn, QStringLiteral("SELECT module_order FROM modtable WHERE module_id = ?"), {MData.ID});
    // An empty answer leaves Order as it is; converted to a number it would become 0, the place of
    // the first module.
    if (order.ok()) {
        if (!order.value().isEmpty())
            MData.Order = order.value().toInt();
        return;
    }
    // The dialog stored each module's place as its position in the list: a module whose name
    // is listed takes that place; any other is told, so that a stale place is not taken silently.
    const qsizetype listed = dialog.Names().indexOf(MData.Name);
    if (listed >= 0)
        MData.Order = qint32(listed);
    else
        SqlHelpers::ShowUnread(order.failure(), QStringLiteral("Window_modules.PbnAdvanced1_Action"),
                               QStringLiteral("Your diary could not be read"));
}

// ---- Saving ----------------------------------------------------------------------------------

bool Window_modules::SaveModuleToDB()
{
    // Saving takes three steps: the controls and the rows are taken into MData and MFields, copies
    // of both are kept, and everything is written in one transaction. An open title editor is
    // ended first because the titles are read from the rows below.
    FieldsList->FinishEdit();
    // Without a name there is no module to store the edits under (none is chosen): nothing is
    // written, and the edits stay.
    if (!ModData::IsName(MData.Name)) {
        KestrinAssert::LogAndAssert(false, QStringLiteral("Window_modules.SaveModuleToDB"), QString(),
                                    QStringLiteral("There is no module to save the changes to."), false);
        return false;
    }
    // A checked box is stored as "0" and a cleared one as "1". Check box defaults and the
    // automatic fill use the same two texts, so testing for "1" would turn the meaning round.
    MData.Hide.Value = ChkHide->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    const qint32 rows = FieldsList->topLevelItemCount();
    // The field shown has its latest values only in the controls; they are taken over here. An
    // index of -1 or of the add row stands for no field.
    if (CurrListIndex >= 0 && CurrListIndex < rows - 1)
        SaveValuesToMField(CurrListIndex);
    // Titles and the order come from the rows.
    for (ModField& field : MFields) {
        if (field.Removed)
            continue;
        if (rows < 2) {
            KestrinAssert::LogAndAssert(
                false, QStringLiteral("Window_modules.SaveModuleToDB"), QString(),
                QStringLiteral("Found some fields to save, but no item in the field listbox can be found."), false);
            continue;
        }
        // MFields does not change its order when rows are dragged, so the place comes from the row
        // that carries the TempID. With fields A, B and C and C dragged to the top, C gets Order
        // 0, A gets 1 and B gets 2.
        const qint32 row = rowOfTempID(field.TempID);
        if (row >= 0) {
            field.Title = FieldsList->topLevelItem(row)->text(kTitleColumn);
            field.Order = row;
        }
    }

    // A failed save leaves the module and its fields as they were before it, ids included, so
    // that the next save inserts what this one did not store.
    const ModData moduleBefore = MData;
    const QList<ModField> fieldsBefore = MFields;
    // Comes before the transaction and can call the save off. Nothing has been written by then,
    // and the edits stay marked as changed.
    if (!ModShared::BackupFirst())
        return false;
    const QString place = QStringLiteral("Window_modules.SaveModuleToDB");
    ModShared::Reports reports;
    bool nameTaken = false;
    // The module is saved before its fields because they take its ID, which a new module does not
    // have until then. When any step gives false, the transaction is not committed and none of the
    // steps counts.
    const ModShared::Outcome outcome = ModShared::Transaction(place, [&](SqlDatabase& db) {
        if (!MData.SaveOn(db, reports, nameTaken))
            return false;
        for (ModField& field : MFields) {
            // A removed field that was stored is deleted now; one with ID -1 has nothing to
            // delete. Neither is saved.
            if (field.Removed) {
                if (field.ID != -1 && !field.DeleteOn(db))
                    return false;
                continue;
            }
            field.ModuleID = MData.ID;
            if (!field.SaveOn(db, reports))
                return false;
        }
        return true;
    });
    if (!outcome.committed) {
        MData = moduleBefore;
        MFields = fieldsBefore;
        // Shows the cause once: a taken name has its own message, and ShowFailure is used only
        // when `reports` holds nothing to show.
        if (nameTaken)
            Dialogs::message(QStringLiteral("There is already a module with the same name."), QString(), this);
        else if (reports.isEmpty())
            ModShared::ShowFailure(outcome, place, kModuleNotSaved);
        reports.show(kModuleNotSaved);
        return false;
    }
    reports.show();
    IsModChanged = false;
    ModShared::db()->SaveTimeModification();
    return true;
}

// ---- The field list --------------------------------------------------------------------------

void Window_modules::appendAddRow()
{
    // The row can be neither selected, edited nor dragged, and it carries no TempID, so rowTag
    // gives -1 for it.
    auto* row = new QTreeWidgetItem;
    row->setFlags(Qt::ItemIsEnabled);
    FieldsList->addTopLevelItem(row);
}

void Window_modules::clearFieldsList()
{
    // Clearing the list changes the selection. With the flag, FieldsList_Change does not run on a
    // list that has no add row at that moment.
    m_quietSelection = true;
    FieldsList->clear();
    appendAddRow();
    m_quietSelection = false;
}

bool Window_modules::isAddRow(qint32 row) const
{
    return row == FieldsList->topLevelItemCount() - 1;
}

// The TempID that the row carries; -1 for the add row and for a row that does not exist.
qint32 Window_modules::rowTag(qint32 row) const
{
    const QTreeWidgetItem* item = FieldsList->topLevelItem(row);
    const QVariant tag = item ? item->data(kTitleColumn, Qt::UserRole) : QVariant();
    return tag.isValid() ? tag.toInt() : -1;
}

// The row in which a field stands now, or -1. The add row is left out of the search, so looking
// for -1 does not find it.
qint32 Window_modules::rowOfTempID(qint32 tempID) const
{
    for (qint32 row = 0; row < FieldsList->topLevelItemCount() - 1; ++row)
        if (rowTag(row) == tempID)
            return row;
    return -1;
}

// Remembers the row together with its field's TempID. A drag changes the row, and fieldsDropped
// finds it again by the TempID; setting CurrListIndex alone for another field would leave the
// TempID of the former one behind.
void Window_modules::setCurrListIndex(qint32 row)
{
    CurrListIndex = row;
    m_shownTempID = row >= 0 ? rowTag(row) : -1;
}

// Selects a row without running FieldsList_Change, so the caller must see to it that the controls
// show that row's field. An index outside the list only clears the selection.
void Window_modules::selectRowQuietly(qint32 row)
{
    m_quietSelection = true;
    FieldsList->clearSelection();
    if (QTreeWidgetItem* item = FieldsList->topLevelItem(row)) {
        FieldsList->setCurrentItem(item);
        item->setSelected(true);
    }
    m_quietSelection = false;
}

// Reads the module's fields again and shows them. False when they could not be read; the list then
// has only the add row, and MFields is empty. A module with ID -1 is not read and gives true.
bool Window_modules::LoadFieldsList()
{
    bool read = true;
    QList<ModField> fields;
    if (MData.ID != -1) {
        const SqlHelpers::ReadAnswer<QList<ModField>> all = MData.GetAllFields();
        read = all.ok();
        if (read)
            fields = all.value();
    }
    // A field that could not be read is no blank row to be stored over it.
    showFields(read ? fields : QList<ModField>());
    return read;
}

// Builds the rows and MFields from `fields` and gives each field a TempID, counted from 0. MData
// must be set before the call: with ID -1, `fields` is ignored, MFields stays as it was and only
// the add row is shown. No row is selected afterwards.
void Window_modules::showFields(const QList<ModField>& fields)
{
    m_quietSelection = true;
    FieldsList->clear();
    if (MData.ID != -1) {
        LastFieldTempID = -1;
        MFields = fields;
        for (ModField& field : MFields) {
            field.TempID = ++LastFieldTempID;
            auto* row = new QTreeWidgetItem;
            row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
            row->setText(kTitleColumn, field.Title);
            row->setData(kTitleColumn, Qt::UserRole, field.TempID);
            FieldsList->addTopLevelItem(row);
        }
    }
    appendAddRow();
    m_quietSelection = false;
    DrawAddRemoveIcons();
    setCurrListIndex(-1);
}

// Gives every row its icon: with two fields, rows 0 and 1 get "ModMinus" and row 2 "ModPlus". A
// row under the mouse, and every row of a disabled list, gets the "Highlight" picture, which goes
// before "Pressed".
void Window_modules::DrawAddRemoveIcons()
{
    const qint32 rows = FieldsList->topLevelItemCount();
    for (qint32 row = 0; row < rows; ++row) {
        QString name = row == rows - 1 ? QStringLiteral("ModPlus") : QStringLiteral("ModMinus");
        if (row == HighlightLine || !FieldsList->isEnabled())
            name += QStringLiteral("Highlight");
        else if (row == PressedLine)
            name += QStringLiteral("Pressed");
        QIcon icon;
        const QPixmap picture = Pictures::get(name);
        // Qt derives a changed picture for disabled and selected rows when none is given. Setting
        // the same one for each mode keeps the icon as drawn.
        icon.addPixmap(picture, QIcon::Normal);
        icon.addPixmap(picture, QIcon::Disabled);
        icon.addPixmap(picture, QIcon::Selected);
        FieldsList->topLevelItem(row)->setIcon(kIconColumn, icon);
        FieldsList->topLevelItem(row)->setData(kIconColumn, Qt::UserRole, name);
    }
}

// Gives the index in MFields of the field in a row, found by its TempID because rows and MFields
// can be in different orders. The result is -1 for the add row, for a row outside the list and for
// a field flagged Removed.
qint32 Window_modules::FindFieldIndex(qint32 row) const
{
    if (row < 0 || row >= FieldsList->topLevelItemCount() - 1)
        return -1;
    const qint32 tag = rowTag(row);
    if (tag < 0)
        return -1;
    for (qint32 i = qint32(MFields.size()) - 1; i >= 0; --i)
        if (MFields.at(i).TempID == tag && !MFields.at(i).Removed)
            return i;
    return -1;
}

qint32 Window_modules::columnAt(int x) const
{
    return FieldsList->columnAt(x);
}

qint32 Window_modules::rowAt(int x, int y) const
{
    return FieldsList->RowAt(QPoint(x, y));
}

// Returning true keeps an event from the list. Left presses on the icon column and presses on the
// add row are held back, so they neither select nor drag a row; hovering and renaming are handled
// here while the list still gets the event.
bool Window_modules::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FieldsList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return FieldsList_KeyDown(key->key());
        return false;
    }
    if (watched != FieldsList->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint p = mouse->position().toPoint();
        // Remembered until the release. While it is set, the moves and the release are held back
        // as well, because the list has not seen the press they belong to.
        m_pressTaken = mouse->button() == Qt::LeftButton && FieldsList_MouseDown(p.x(), p.y());
        return m_pressTaken || FieldsList_CellClick(rowAt(p.x(), p.y()));
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressTaken)
            return false;
        m_pressTaken = false;
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        FieldsList_MouseUp(p.x(), p.y());
        return true;
    }
    case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        FieldsList_MouseMove(p.x(), p.y());
        return m_pressTaken;
    }
    case QEvent::MouseButtonDblClick: {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        // A quick second click on an icon, or on the add row, is no rename.
        if (columnAt(p.x()) == kIconColumn || FieldsList_CellClick(rowAt(p.x(), p.y())))
            return true;
        FieldsList_DoubleClick(p.x(), p.y());
        return false;
    }
    case QEvent::Leave:
        FieldsList_MouseExit();
        return false;
    default:
        return false;
    }
}

bool Window_modules::FieldsList_CellClick(qint32 row)
{
    // The add row is never selected nor dragged, and a click on it keeps the selection.
    return row >= 0 && isAddRow(row);
}

bool Window_modules::FieldsList_MouseDown(int x, int y)
{
    if (!FieldsList->isEnabled())
        return false;
    const bool icon = columnAt(x) == kIconColumn;
    if (icon) {
        PressedLine = rowAt(x, y);
        // The highlight goes before the pressed picture in DrawAddRemoveIcons, so it must be
        // cleared for the pressed one to appear.
        HighlightLine = -1;
    } else {
        PressedLine = -1;
    }
    DrawAddRemoveIcons();
    return icon;
}

void Window_modules::FieldsList_MouseUp(int x, int y)
{
    const qint32 row = rowAt(x, y);
    const qint32 pressed = PressedLine;
    // Cleared before the click is carried out, because that can open a message or the title editor
    // and draws the icons again.
    PressedLine = -1;
    // The icon counts as clicked only when the button is released over the row where it was
    // pressed, so moving off the row calls the click off.
    if (columnAt(x) == kIconColumn && pressed >= 0 && row == pressed)
        AddOrRemoveIconClick(row);
    DrawAddRemoveIcons();
}

void Window_modules::FieldsList_MouseMove(int x, int y)
{
    const qint32 line = columnAt(x) == kIconColumn ? rowAt(x, y) : -1;
    // Moves within one row, or outside the icon column, end here; the icons of all rows are set
    // anew only when the line changes.
    if (line == HighlightLine)
        return;
    HighlightLine = line;
    DrawAddRemoveIcons();
}

void Window_modules::FieldsList_MouseExit()
{
    HighlightLine = -1;
    DrawAddRemoveIcons();
}

// Starts renaming the selected field. Returning false lets the list have the key as well.
bool Window_modules::FieldsList_KeyDown(int)
{
    const qint32 selected = FieldsList->SelectedRow();
    if (selected >= 0)
        RenameField(selected);
    return false;
}

void Window_modules::FieldsList_DoubleClick(int x, int y)
{
    const qint32 row = rowAt(x, y);
    if (columnAt(x) == kTitleColumn && row >= 0 && row == FieldsList->SelectedRow())
        RenameField(row);
}

void Window_modules::RenameField(qint32 row)
{
    if (row < 0 || isAddRow(row) || row >= FieldsList->topLevelItemCount())
        return;
    // Kept for FieldsList_CellAction, which counts the edit as a change only when the title
    // differs from this text.
    m_editStartText = FieldsList->topLevelItem(row)->text(kTitleColumn);
    FieldsList->EditCell(row, kTitleColumn);
}

void Window_modules::FieldsList_CellAction(int row, int column)
{
    QTreeWidgetItem* item = FieldsList->topLevelItem(row);
    if (!item || column != kTitleColumn)
        return;
    // The comparison below uses the text as it was typed, before the cut to 50 characters.
    const QString title = item->text(kTitleColumn);
    if (title.size() > kTitleLimit)
        item->setText(kTitleColumn, title.left(kTitleLimit));
    // Opening and closing the title without a change is no edit.
    if (title != m_editStartText)
        edited();
}

// Takes the property controls from the field shown before to the one selected now. The old values
// must be saved before EnableAllField(true), because SaveValuesToMField tells by the disabled type
// box that the controls show no field.
void Window_modules::FieldsList_Change()
{
    const bool changed = IsModChanged;
    const qint32 selected = FieldsList->SelectedRow();
    if (selected < 0 || isAddRow(selected)) {
        // CurrListIndex keeps its old value here. The disabled type box is what stops the emptied
        // controls from being saved into that field later.
        SaveValuesToMField(CurrListIndex);
        ResetFields();
        EnableAllField(false);
    } else {
        if (CurrListIndex != -1)
            SaveValuesToMField(CurrListIndex);
        EnableAllField(true);
        // Needed although LoadFieldFromMField sets the type: choosing the type that the box
        // already shows raises no change, and the controls would stay enabled as EnableAllField
        // left them.
        SetSpecialFields();
        setCurrListIndex(selected);
        LoadFieldFromMField(CurrListIndex);
    }
    // Going from one field to another is no edit, whatever the filling of the controls has raised.
    IsModChanged = changed;
}

// Asked before the rows move. With three fields and the add row, a position of 3 or more gives
// true at once, with nothing saved or marked. Otherwise the shown values go into their field while
// CurrListIndex is still right, and the selection stays quiet until fieldsDropped.
bool Window_modules::FieldsList_DragReorderRows(int newPosition)
{
    if (newPosition >= FieldsList->topLevelItemCount() - 1)
        return true;
    SaveValuesToMField(CurrListIndex);
    edited();
    // The move changes the rows under the property controls: they go on showing their field.
    m_quietSelection = true;
    return false;
}

// Finishes what FieldsList_DragReorderRows began. The field shown may stand in another row now, so
// its row is looked up by the TempID and selected again; the controls need no loading, as they
// still show that field.
void Window_modules::fieldsDropped()
{
    m_quietSelection = false;
    if (m_shownTempID >= 0)
        CurrListIndex = rowOfTempID(m_shownTempID);
    if (CurrListIndex >= 0)
        selectRowQuietly(CurrListIndex);
    DrawAddRemoveIcons();
}

// A click on a field's icon removes the field, one on the add row adds a field. In both cases the
// controls are saved first, because they are filled with another field's values afterwards.
void Window_modules::AddOrRemoveIconClick(qint32 row)
{
    if (row < 0)
        return;
    if (!isAddRow(row)) {
        SaveValuesToMField(CurrListIndex);
        AskAndRemoveField(FindFieldIndex(row), row);
        return;
    }
    if (FieldsList->topLevelItemCount() >= kFieldRowLimit) {
        Dialogs::message(QStringLiteral("You can add up to 50 fields to a module."), QString(), this);
        return;
    }
    SaveValuesToMField(CurrListIndex);
    // The former add row becomes the field's row and a new add row goes below it. With three
    // fields the add row is row 3; after the append there are five rows, and row 5 - 2 = 3 gets
    // the flags and the TempID of the new field.
    appendAddRow();
    const qint32 fieldRow = FieldsList->topLevelItemCount() - 2;
    QTreeWidgetItem* item = FieldsList->topLevelItem(fieldRow);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    EnableAllField(true);
    SetSpecialFields();
    ModField field;
    field.TempID = ++LastFieldTempID;
    item->setData(kTitleColumn, Qt::UserRole, field.TempID);
    MFields.append(field);
    DrawAddRemoveIcons();
    // The new field's row is the one selected, as its properties are the ones shown.
    selectRowQuietly(fieldRow);
    setCurrListIndex(fieldRow);
    LoadFieldFromMField(CurrListIndex);
    // Opens the title editor so that a name can be typed straight away. The field is already in
    // MFields by then, whether or not a title follows.
    RenameField(CurrListIndex);
    IsModChanged = true;
}

// A field with a Refer ID is deleted only after the question. One without is deleted unasked when
// it holds no data, and is kept when that could not be read. An index of -1, from a row without a
// field, does nothing.
void Window_modules::AskAndRemoveField(qint32 index, qint32 row)
{
    if (index < 0 || index >= MFields.size())
        return;
    ModField& field = MFields[index];
    if (field.ReferID.Value.isEmpty()) {
        const Holds holds = holdsData(
            field.ID != -1, [&] { return field.IsFilledData(); }, QStringLiteral("ModField.IsFilledData"),
            QStringLiteral("The field was not deleted"), this);
        if (holds == Holds::Unknown)
            return;
        if (holds == Holds::Nothing) {
            RemoveField(index, row);
            return;
        }
    }
    const Dialogs::Button answer =
        ask(QStringLiteral("Do you want to delete this field?"),
            QStringLiteral("If you remove it, data filled for this field will be lost."), QStringLiteral("Delete"));
    if (answer == Dialogs::Button::Action)
        RemoveField(index, row);
}

// A field never stored is dropped from MFields. A stored one is only flagged, and SaveModuleToDB
// deletes it, so closing the editor without saving keeps it and its data.
void Window_modules::RemoveField(qint32 index, qint32 row)
{
    if (index != -1) {
        if (MFields.at(index).ID == -1)
            MFields.removeAt(index);
        else
            MFields[index].Removed = true;
        FieldsList->FinishEdit();
        // Taking the row out changes the selection. FieldsList_Change must not run on it, since it
        // would save the controls under a CurrListIndex that may mean another row by now.
        m_quietSelection = true;
        delete FieldsList->takeTopLevelItem(row);
        m_quietSelection = false;
    }
    // The selected row is asked for anew because it may have moved up: with row 3 selected and row
    // 1 removed, the same field is now in row 2.
    const qint32 selected = FieldsList->SelectedRow();
    if (selected >= 0 && !isAddRow(selected)) {
        LoadFieldFromMField(selected);
    } else {
        EnableAllField(false);
        ResetFields();
    }
    setCurrListIndex(selected);
    DrawAddRemoveIcons();
    IsModChanged = true;
}

Dialogs::Button Window_modules::ask(const QString& message, const QString& explanation, const QString& action,
                                    const QString& alternate)
{
    AppShared::ActiveChangeException = false;
    Dialogs::MessageBox box;
    box.title = windowTitle();
    box.message = message;
    box.explanation = explanation;
    box.icon = Dialogs::Icon::Question;
    box.actionCaption = action;
    box.alternateCaption = alternate;
    box.cancelCaption = QStringLiteral("Cancel");
    box.parent = this;
    return Dialogs::showMessageBox(box);
}

bool Window_modules::AskToChangeType()
{
    const Dialogs::Button answer =
        ask(QStringLiteral("Do you want to change the type of this field?"), kTypeChangeLoss, QStringLiteral("Change"));
    return answer == Dialogs::Button::Action;
}

// ---- The property controls -------------------------------------------------------------------

void Window_modules::edited()
{
    // Without a module chosen there is nothing the edit could be stored under.
    if (ModData::IsName(MData.Name))
        IsModChanged = true;
}

// Covers the options box whatever the type is, so enabling must be followed by SetSpecialFields,
// which switches off what the type does not use. The state of the type box also tells
// SaveValuesToMField whether a field is shown.
void Window_modules::EnableAllField(bool enable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{SttType, PpmType, SttOption, EdfOptions, SttUnit, EdfUnit,
                                                      SttDefault, EdfDefaultValue, RbnDefaultYes, RbnDefaultNo,
                                                      ChkAutoFill, SttKind, RbnDateTime, RbnDateOnly, RbnTimeOnly})
        w->setEnabled(enable);
}

// Fits the controls to the type chosen in the box. The blocks run one after another, and the else
// branches undo what another type has shown. Space is left out of them: it changes no visibility
// and only disables, so the controls of the former type stay in view.
void Window_modules::SetSpecialFields()
{
    const int t = PpmType->currentIndex();
    const auto enable = [](std::initializer_list<QWidget*> controls, bool on) {
        for (QWidget* w : controls)
            w->setEnabled(on);
    };
    const auto display = [](std::initializer_list<QWidget*> controls, bool on) {
        for (QWidget* w : controls)
            w->setVisible(on);
    };
    if (t == ModField::Text) {
        enable({SttUnit, EdfUnit, SttDefault, EdfDefaultValue, ChkAutoFill}, true);
        EdfDefaultValue->show();
    }
    if (t == ModField::List) {
        enable({SttOption, EdfOptions, SttUnit, EdfUnit, SttDefault, EdfDefaultValue, ChkAutoFill}, true);
        EdfDefaultValue->show();
    } else {
        enable({SttOption, EdfOptions}, false);
    }
    if (t == ModField::CheckBox) {
        EdfDefaultValue->hide();
        display({CanvasValue, RbnDefaultYes, RbnDefaultNo}, true);
        enable({RbnDefaultYes, RbnDefaultNo, SttDefault, ChkAutoFill}, true);
        // For a check box the unit is disabled but still visible; the else branch of the Date/Time
        // block shows it again in case a Date/Time field had hidden it.
        enable({SttUnit, EdfUnit}, false);
    } else if (t != ModField::Space) {
        display({CanvasValue, RbnDefaultYes, RbnDefaultNo}, false);
    }
    if (t == ModField::DateTime) {
        display({SttUnit, EdfUnit, EdfDefaultValue}, false);
        display({SttKind, RbnDateTime, RbnDateOnly, RbnTimeOnly, DateTimeSetter, CheckNotUse}, true);
        enable({SttKind, RbnDateTime, RbnDateOnly, RbnTimeOnly, SttDefault, CheckNotUse, DateTimeSetter, ChkAutoFill},
               true);
    } else if (t != ModField::Space) {
        display({SttKind, RbnDateTime, RbnDateOnly, RbnTimeOnly, DateTimeSetter, CheckNotUse}, false);
        display({SttUnit, EdfUnit}, true);
    }
    if (t == ModField::Space)
        enable({SttOption, EdfOptions, SttUnit, EdfUnit, SttDefault, EdfDefaultValue, ChkAutoFill, SttKind, RbnDateTime,
                RbnDateOnly, RbnTimeOnly, CheckNotUse, RbnDefaultYes, RbnDefaultNo, DateTimeSetter},
               false);
}

// Gives the controls the state of an empty Text field. MFields is not touched and IsModChanged is
// put back, so this is no edit.
void Window_modules::ResetFields()
{
    const bool changed = IsModChanged;
    m_filling = true;
    // With the flag, PpmType_Change only fits the controls to the type; without it the change
    // would be taken for the user's and applied to the selected field.
    InnerFieldTypeChanged = true;
    PpmType->setCurrentIndex(ModField::Text);
    InnerFieldTypeChanged = false;
    EdfOptions->clear();
    EdfUnit->clear();
    RbnTimeOnly->setChecked(true);
    EdfDefaultValue->clear();
    RbnDefaultNo->setChecked(true);
    ChkAutoFill->setChecked(false);
    DateTimeInputDialog::ShowInBox(DateTimeSetter, Date());
    CheckNotUse->setChecked(true);
    m_filling = false;
    IsModChanged = changed;
}

// Shows the field of a row in the controls, which must be enabled beforehand. A row without a
// field leaves them as they are.
void Window_modules::LoadFieldFromMField(qint32 row)
{
    const bool changed = IsModChanged;
    const qint32 index = FindFieldIndex(row);
    if (index < 0)
        return;
    const ModField field = MFields.at(index);
    m_filling = true;
    // The type comes first: its change runs SetSpecialFields, and whether the options box is
    // enabled and the unit and date kinds are shown decides below what is filled in.
    InnerFieldTypeChanged = true;
    if (field.Type >= 0 && field.Type <= PpmType->count() - 1)
        PpmType->setCurrentIndex(field.Type);
    InnerFieldTypeChanged = false;
    EdfOptions->setPlainText(EdfOptions->isEnabled() ? shownOptions(field.Options.Value) : QString());
    // The boxes the type does not use are emptied, so that nothing of the field shown before
    // stays in them to be taken for this field's value.
    EdfUnit->setText(shown(EdfUnit) ? field.Unit.Value : QString());
    // The kinds are shown only for a Date/Time field. A text other than "1" and "2", an empty one
    // included, means time only.
    if (shown(RbnDateTime)) {
        const QString kind = field.DateContent.Value;
        (kind == QLatin1String("1")   ? RbnDateOnly
         : kind == QLatin1String("2") ? RbnDateTime
                                      : RbnTimeOnly)
            ->setChecked(true);
    }
    const int t = PpmType->currentIndex();
    if (t == ModField::Text || t == ModField::List) {
        EdfDefaultValue->setText(field.DefaultValue.Value);
    } else {
        EdfDefaultValue->clear();
        if (t == ModField::CheckBox) {
            (ModShared::IsYes(field.DefaultValue.Value) ? RbnDefaultYes : RbnDefaultNo)->setChecked(true);
        } else if (field.DefaultValue.Value.isEmpty()) {
            // An empty default means that the field has none, which the ticked "Don't Use" stands
            // for.
            CheckNotUse->setChecked(true);
        } else {
            CheckNotUse->setChecked(false);
            std::optional<Date> stored;
            const bool read = ModShared::ParseISODateTime(field.DefaultValue.Value, stored);
            // The stored time is shown in the local zone. A text that cannot be parsed shows
            // Date() instead, with "Don't Use" left unticked.
            DateTimeInputDialog::ShowInBox(DateTimeSetter, read ? stored->InLocalZone() : Date());
        }
    }
    ChkAutoFill->setChecked(ModShared::IsYes(field.IsUseLast.Value));
    m_filling = false;
    IsModChanged = changed;
}

// The opposite of LoadFieldFromMField: writes the controls and the row's title into the field in
// memory. The database is not touched, and IsModChanged is left to the callers.
void Window_modules::SaveValuesToMField(qint32 row)
{
    // A disabled type box means that the controls show no field. Without this check the empty
    // values set by ResetFields would replace those of the field in `row`.
    if (!PpmType->isEnabled())
        return;
    const qint32 index = FindFieldIndex(row);
    if (index < 0)
        return;
    ModField& field = MFields[index];
    field.DateContent.Value = RbnDateTime->isChecked()   ? QStringLiteral("2")
                              : RbnDateOnly->isChecked() ? QStringLiteral("1")
                                                         : QStringLiteral("0");
    // The default is stored by type: the text itself for Text and List, "0" for Yes and "1" for No
    // for a check box. The other types store the date, or an empty text when "Don't Use" is
    // ticked.
    const int t = PpmType->currentIndex();
    if (t == ModField::Text || t == ModField::List)
        field.DefaultValue.Value = EdfDefaultValue->text();
    else if (t == ModField::CheckBox)
        field.DefaultValue.Value = RbnDefaultYes->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    else
        field.DefaultValue.Value =
            CheckNotUse->isChecked() ? QString() : ModShared::ConvertDateToText(DateTimeSetter->Date());
    field.IsUseLast.Value = ChkAutoFill->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    field.Options.Value = EdfOptions->isEnabled() ? storedOptions(EdfOptions->toPlainText()) : QString();
    field.Type = t;
    field.Unit.Value = shown(EdfUnit) ? EdfUnit->text() : QString();
    QTreeWidgetItem* item = FieldsList->topLevelItem(row);
    const QString title = item->text(kTitleColumn);
    field.Title = title.left(kTitleLimit);
    if (title.size() > kTitleLimit)
        item->setText(kTitleColumn, field.Title);
}

// Applies a new type to the selected field. When the field holds data the user is asked first;
// then the default value is converted or cleared to suit the new type, in the field and in the
// controls alike.
void Window_modules::PpmType_Change()
{
    if (InnerFieldTypeChanged) {
        SetSpecialFields();
        return;
    }
    const qint32 selected = FieldsList->SelectedRow();
    if (FieldsList->topLevelItemCount() == 0 || selected < 0)
        return;
    const qint32 index = FindFieldIndex(selected);
    if (index < 0)
        return;
    ModField& field = MFields[index];
    std::optional<SqlHelpers::Exists> filled;
    // For a Space field nothing is asked of the diary, so its type changes without a question.
    if (field.Type != ModField::Space)
        BusyWork::run(
            kReading, [&] { filled.emplace(field.IsFilledData()); }, this);
    if (filled && filled->failed()) {
        // Whether values would be converted is not known: the field keeps its type.
        SqlHelpers::ShowUnread(filled->failure(), QStringLiteral("ModField.IsFilledData"),
                               QStringLiteral("The field's type was not changed"));
        // Setting the box back calls this method again; with the flag set, that call only fits the
        // controls to the old type.
        InnerFieldTypeChanged = true;
        if (field.Type >= 0 && field.Type <= PpmType->count() - 1)
            PpmType->setCurrentIndex(field.Type);
        InnerFieldTypeChanged = false;
        return;
    }
    if (filled && filled->value() && !AskToChangeType()) {
        InnerFieldTypeChanged = true;
        if (field.Type >= 0 && field.Type <= PpmType->count() - 1)
            PpmType->setCurrentIndex(field.Type);
        InnerFieldTypeChanged = false;
        // Declined: the field keeps its type, and nothing was edited.
        if (PpmType->currentIndex() == field.Type)
            return;
    }
    // The conversions below depend on both types, so the old one is kept here and field.Type is
    // written at the very end.
    const int oldType = field.Type;
    const int newType = PpmType->currentIndex();
    SetSpecialFields();
    IsModChanged = true;
    m_filling = true;
    if (newType == ModField::DateTime && oldType != ModField::DateTime)
        RbnTimeOnly->setChecked(true);
    // A stored date turns into the text that a cell of the field's date kind would show. One that
    // cannot be parsed is dropped rather than left as raw text.
    if (oldType == ModField::DateTime && (newType == ModField::Text || newType == ModField::List) &&
        !field.DefaultValue.Value.isEmpty()) {
        std::optional<Date> stored;
        if (!ModShared::ParseISODateTime(field.DefaultValue.Value, stored)) {
            field.DefaultValue.Value.clear();
        } else {
            field.DefaultValue.Value = ModShared::DateCellText(*stored, ModShared::DateKind(field.DateContent.Value));
        }
        field.DateContent.Value.clear();
        EdfDefaultValue->setText(field.DefaultValue.Value);
    }
    // A default that reads as a date is kept: "5/1/10" becomes the stored form of May 1, 2010, and
    // "Don't Use" is unticked. Any other text is dropped and "Don't Use" ticked. The unit goes
    // too, as its box is hidden for this type.
    if (newType == ModField::DateTime && (oldType == ModField::Text || oldType == ModField::List)) {
        Date typed;
        if (readTypedDate(field.DefaultValue.Value, typed)) {
            DateTimeInputDialog::ShowInBox(DateTimeSetter, typed);
            field.DefaultValue.Value = ModShared::ConvertDateToText(typed);
            CheckNotUse->setChecked(false);
        } else {
            field.DefaultValue.Value.clear();
            CheckNotUse->setChecked(true);
        }
        field.Unit.Value.clear();
        EdfUnit->clear();
    }
    // A check box keeps "0" or "1" as its default, which would turn up as text in a field of
    // another type.
    if (oldType == ModField::CheckBox && newType != ModField::CheckBox) {
        field.DefaultValue.Value.clear();
        EdfDefaultValue->clear();
    }
    // A field turned into a check box starts with No, stored as "1". Its former default is not
    // converted.
    if (oldType != ModField::CheckBox && newType == ModField::CheckBox) {
        RbnDefaultNo->setChecked(true);
        field.DefaultValue.Value = QStringLiteral("1");
        field.Unit.Value.clear();
        EdfUnit->clear();
    }
    // Empties the controls, since SaveValuesToMField will read them for a Space field too. With
    // "Don't Use" ticked it then stores an empty default.
    if (oldType != ModField::Space && newType == ModField::Space) {
        EdfOptions->clear();
        EdfUnit->clear();
        EdfDefaultValue->clear();
        ChkAutoFill->setChecked(false);
        RbnTimeOnly->setChecked(true);
        CheckNotUse->setChecked(true);
        RbnDefaultNo->setChecked(true);
    }
    m_filling = false;
    field.Type = newType;
}
