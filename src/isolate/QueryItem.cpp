/*
 * Builds and drives one row of search criteria: the chosen field decides which operators, items
 * and value control are offered, and the row is then read out as a QueryData or filled from one.
 * The pop-ups work as a chain, in which a field change rebuilds the operators and, for the item
 * groups, an operator change rebuilds the values. Filling a row therefore has to go in the order
 * field, operator, value. The pop-up entries carry a tag beside their caption, and for fields,
 * operators and values the tag is what gets stored. The row's buttons pass the shared group number
 * to the parent box, which does the work on the group.
 */
#include "isolate/QueryItem.h"

#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "database/SqlHelpers.h"
#include "isolate/QueryBox.h"
#include "record/CoreDataShared.h"
#include "record/MerDate.h"
#include "record/RecordShared.h"
#include "support/KestrinAssert.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QSignalBlocker>
#include <QToolButton>
#include <cmath>

qint32 QueryItem::AvailableCount = 0;
qint32 QueryItem::IDCount = 0;

namespace {

const QString kNotes = QStringLiteral("NOTES");
const QString kSleepHours = QStringLiteral("SLEEP_HOURS");

// The shown items of a group, for the item pop-up and the counts.
const QString kShownItemsOfGroup =
    QStringLiteral(" FROM RecordItemDefine WHERE Type = ? AND (CanBeShowed = 'True' OR CanBeShowed = 'true' OR "
                   "CanBeShowed = 1)");

bool same(const QString& a, const QString& b)
{
    // Keys and captions match without regard to case, and a null string equals an empty one, which
    // PpmOperation_Change relies on when no value was selected.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The item group (0 stay well, 1 trigger, 2 symptom) that a field key names, or -1.
int itemGroupOf(const QString& key)
{
    // The count fields such as NUM_TRIGGER are no item groups here and give -1; a caller that
    // wants their group cuts off the first four characters before asking.
    if (same(key, QStringLiteral("STAYWELL")))
        return 0;
    if (same(key, QStringLiteral("TRIGGER")))
        return 1;
    if (same(key, QStringLiteral("SYMPTOM")))
        return 2;
    return -1;
}

QComboBox* popUp(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

QToolButton* bevelButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    QFont f = button->font();
    f.setPixelSize(15);
    button->setFont(f);
    button->setGeometry(geometry);
    return button;
}

void moveBy(QWidget* w, int dx, int dy = 0)
{
    w->move(w->x() + dx, w->y() + dy);
}

} // namespace

QueryItem::QueryItem(qint32 kind, QWidget* box) : QWidget(box)
{
    Type = kind;
    // The constructor shows and hides controls one by one, so this flag is set by hand and not
    // through setPpmsVisible, which would also show the item pop-up.
    mPpmsvisible = true;
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
    resize(DesignWidth, RowHeight);

    PpmField = popUp(this, QStringLiteral("PpmField"), QRect(3, 5, 305, 20));
    // The entry is added before the signal is connected, because adding to an empty combo box
    // selects the entry and would signal before the other controls exist. Notes stays the last
    // entry: InitControls inserts the others in front of it.
    PpmField->addItem(QStringLiteral("Notes"));
    connect(PpmField, &QComboBox::currentIndexChanged, this, [this] { PpmField_Change(); });
    PpmItem = popUp(this, QStringLiteral("PpmItem"), QRect(142, 61, 165, 20));
    PpmItem->hide();
    PpmOperation = popUp(this, QStringLiteral("PpmOperation"), QRect(318, 5, 157, 20));
    connect(PpmOperation, &QComboBox::currentIndexChanged, this, [this] { PpmOperation_Change(); });
    PpmValue = popUp(this, QStringLiteral("PpmValue"), QRect(485, 5, 157, 20));

    EdfValue = new QLineEdit(this);
    EdfValue->setObjectName(QStringLiteral("EdfValue"));
    EdfValue->setGeometry(486, 61, 155, 22);
    EdfValue->hide();
    // The filter sees a key press before the line edit does, which lets EdfValue_KeyDown swallow
    // characters that are no part of an hours value.
    EdfValue->installEventFilter(this);
    connect(EdfValue, &QLineEdit::textChanged, this, [this] { EdfValue_TextChange(); });

    DisclosureButton = new QToolButton(this);
    DisclosureButton->setObjectName(QStringLiteral("DisclosureButton"));
    DisclosureButton->setGeometry(722, 5, 18, 18);
    DisclosureButton->setCheckable(true);
    DisclosureButton->setAutoRaise(true);
    DisclosureButton->setArrowType(Qt::RightArrow);
    DisclosureButton->setFocusPolicy(Qt::NoFocus);
    // The arrow follows every toggle, also the one made by Reset, while DisclosureButton_Action
    // ignores toggles made under SkipAction.
    connect(DisclosureButton, &QToolButton::toggled, this, [this](bool open) {
        DisclosureButton->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        DisclosureButton_Action();
    });

    SttTitle = new QLabel(QStringLiteral("untitled"), this);
    SttTitle->setObjectName(QStringLiteral("SttTitle"));
    SttTitle->setGeometry(3, 61, 86, 20);
    SttTitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SttTitle->hide();

    UpDown = new QWidget(this);
    UpDown->setObjectName(QStringLiteral("UpDown"));
    UpDown->setGeometry(628, 93, 13, 23);
    const struct
    {
        const char* name;
        Qt::ArrowType arrow;
        int top;
    } arrows[] = {{"Up", Qt::UpArrow, 0}, {"Down", Qt::DownArrow, 11}};
    // The two arrows share the 23 pixels of height, 11 for the upper and 12 for the lower. A top
    // other than zero also marks the Down arrow when the handler is chosen.
    for (const auto& a : arrows) {
        auto* arrow = new QToolButton(UpDown);
        arrow->setObjectName(QLatin1String(a.name));
        arrow->setArrowType(a.arrow);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setGeometry(0, a.top, 13, a.top ? 12 : 11);
        connect(arrow, &QToolButton::clicked, this, a.top ? &QueryItem::UpDown_Down : &QueryItem::UpDown_Up);
    }
    UpDown->hide();

    RemoveButton = bevelButton(this, QStringLiteral("RemoveButton"), QStringLiteral("-"), QRect(652, 5, 28, 20));
    connect(RemoveButton, &QToolButton::clicked, this, &QueryItem::RemoveButton_Action);
    AddButton = bevelButton(this, QStringLiteral("AddButton"), QStringLiteral("+"), QRect(687, 5, 28, 20));
    connect(AddButton, &QToolButton::clicked, this, &QueryItem::AddButton_Action);

    setTabOrder(PpmField, PpmItem);
    setTabOrder(PpmItem, PpmOperation);
    setTabOrder(PpmOperation, PpmValue);
    setTabOrder(PpmValue, EdfValue);
    setTabOrder(EdfValue, RemoveButton);
    setTabOrder(RemoveButton, AddButton);

    // These steps come after all controls are made: filling the operator list fires
    // PpmOperation_Change, which already works on the value pop-up.
    PpmField_Open();
    AddButton_Open();
    Event_Open();
}

// ---- Data model and layout ------------------------------------------------------------------

void QueryItem::setPpmsVisible(bool value)
{
    mPpmsvisible = value;
    // The item pop-up is switched along with the others whatever the field is; the next change of
    // field sets its visibility again.
    for (QComboBox* p : {PpmField, PpmItem, PpmOperation, PpmValue})
        p->setVisible(value);
}

QString QueryItem::SubTitle() const
{
    return SttTitle->text();
}

void QueryItem::setSubTitle(const QString& value)
{
    SttTitle->setText(value);
}

void QueryItem::SetWidth(int width)
{
    // The difference is taken from the last width set here, so a repeated call moves nothing.
    // Going from 743 to 800 moves the right-hand controls by 57 and makes the field pop-up 57
    // wider, whether or not it currently shares its space with the item pop-up.
    const int dx = width - mWidth;
    if (dx != 0) {
        for (QWidget* w : std::initializer_list<QWidget*>{PpmItem, PpmOperation, PpmValue, EdfValue, DisclosureButton,
                                                          UpDown, RemoveButton, AddButton})
            moveBy(w, dx);
        PpmField->resize(PpmField->width() + dx, PpmField->height());
        mWidth = width;
    }
    resize(width, height());
}

void QueryItem::DisableRemoveButton()
{
    RemoveButton->setEnabled(false);
}

void QueryItem::EnableRemoveButton()
{
    RemoveButton->setEnabled(true);
}

void QueryItem::SetPpmTopVista()
{
    const int h = PpmField->height();
    if (h <= 20)
        return;
    // Centres a taller pop-up on the design height of 20: at a height of 26 it moves up by 3. The
    // operator and value pop-ups then take over the field's new top, so the three stay in line.
    PpmField->move(PpmField->x(), PpmField->y() - (h - 20) / 2);
    PpmOperation->move(PpmOperation->x(), PpmField->y());
    PpmValue->move(PpmValue->x(), PpmField->y());
}

void QueryItem::AddButton_Open()
{
    // Both buttons shrink from 28 to 20 wide and move up by 2. With the shifts below, "-" goes
    // from 652 to 658 and ends at 678, and "+" goes from 687 to 686, which leaves a gap of 8
    // between them.
    for (QToolButton* b : {AddButton, RemoveButton}) {
        b->resize(20, b->height());
        moveBy(b, 0, -2);
    }
    moveBy(AddButton, -1);
    moveBy(RemoveButton, 6);
}

void QueryItem::Event_Open()
{
    SetSubType();
}

void QueryItem::SetSubType()
{
    // A main row keeps the layout the constructor gave it.
    if (Type == 0)
        return;
    AddButton->hide();
    RemoveButton->hide();
    DisclosureButton->hide();
    // The space of the three hidden buttons goes to the title on the left. At the design sizes the
    // shift is (722 + 18) - (485 + 157) = 98, so the field starts at 101 and the title, which ends
    // at 89, fits before it.
    const int shift = (DisclosureButton->x() + DisclosureButton->width()) - (PpmValue->x() + PpmValue->width());
    for (QWidget* w : std::initializer_list<QWidget*>{PpmField, PpmOperation, PpmValue, PpmItem, EdfValue})
        moveBy(w, shift);
    SttTitle->show();
    SttTitle->move(SttTitle->x(), PpmField->y());
    // The placeholder text is removed; the real title comes through setSubTitle.
    SttTitle->clear();
}

QueryBox* QueryItem::box() const
{
    // The cast gives nullptr for a row without a parent or with a parent of another class, so
    // callers test the result.
    return qobject_cast<QueryBox*>(parentWidget());
}

QString QueryItem::fieldKey() const
{
    return PpmField->currentData().toString();
}

// ---- Field list, operators and value lists -------------------------------------------------

void QueryItem::PpmField_Open()
{
    InitControls();
}

void QueryItem::InitControls()
{
    // Without the blocker the inserts and the selection below would run PpmField_Change on a
    // half-built list. The method expects Notes to be the only entry, as the constructor and Reset
    // leave it.
    const QSignalBlocker block(PpmField);
    MerDatabase* db = GlobalFunctions::db.get();
    const MerCoreDefine defaultCore;
    // Without a database, the questions of a default-made MerCoreDefine are used.
    const MerCoreDefine* core = db && db->CoreDefine ? db->CoreDefine.get() : &defaultCore;
    // Each question goes in at the front, so the list ends up reversed: Long1, Long2, Long4,
    // Long3, Long5, Long6. The keys below are matched by position, which pairs Long4 with EXERCISE
    // and Long3 with SLEEP_QU. A change to one order needs the same change in the other.
    for (const QString& question : {core->Long6, core->Long5, core->Long3, core->Long4, core->Long2, core->Long1})
        PpmField->insertItem(0, question);
    const QStringList keys = {QStringLiteral("MOOD"),     QStringLiteral("COPED"),       QStringLiteral("EXERCISE"),
                              QStringLiteral("SLEEP_QU"), QStringLiteral("SLEEP_HOURS"), QStringLiteral("MED_TAKEN")};
    for (int i = 0; i < keys.size(); ++i)
        PpmField->setItemData(i, keys.at(i));

    const MerSettings* settings = db && db->Setting ? db->Setting.get() : nullptr;
    const auto title = [](const QString& stored, const QString& fallback) {
        return stored.isEmpty() ? fallback : stored;
    };
    const QString stay = title(settings ? settings->StayTitle : QString(), QStringLiteral("Stay Well Strategies"));
    const QString trigger = title(settings ? settings->TriggerTitle : QString(), QStringLiteral("Triggers"));
    const QString symptom = title(settings ? settings->SymptomTitle : QString(), QStringLiteral("Symptoms"));
    const QString numberOf = QStringLiteral("No. of %1");
    const QList<QPair<QString, QString>> groups = {
        {stay, QStringLiteral("STAYWELL")},
        {trigger, QStringLiteral("TRIGGER")},
        {symptom, QStringLiteral("SYMPTOM")},
        {QString(numberOf).replace(QStringLiteral("%1"), stay), QStringLiteral("NUM_STAYWELL")},
        {QString(numberOf).replace(QStringLiteral("%1"), trigger), QStringLiteral("NUM_TRIGGER")},
        {QString(numberOf).replace(QStringLiteral("%1"), symptom), QStringLiteral("NUM_SYMPTOM")},
    };
    // Inserting at count - 1 puts each entry just before Notes and keeps the order of the list:
    // groups at 6 to 8, their counts at 9 to 11, Notes at 12.
    for (const auto& g : groups)
        PpmField->insertItem(PpmField->count() - 1, g.first, g.second);
    PpmField->setCurrentIndex(0);
    // The constructor adds Notes without a tag, so it gets its key here.
    PpmField->setItemData(PpmField->count() - 1, kNotes);

    // With signals blocked PpmField_Change has not run, so the field it would have remembered and
    // the operators and values for it are set by hand. They must suit the first entry, MOOD.
    CurrentRow = QStringLiteral("MOOD");
    SetNumField();
}

void QueryItem::Reset()
{
    // ID and Type are left as they are; the group number and the kind of the row survive a reset.
    PpmOperation->setCurrentIndex(0);
    PpmValue->setCurrentIndex(-1);
    PpmItem->hide();
    // Far below the 30 pixels of the row; PpmField_Change brings the pop-up back into line when an
    // item group is chosen.
    PpmItem->move(PpmItem->x(), 1000);
    // Unchecking the triangle signals like a click, and without the flag the box would be asked to
    // hide the group's linked rows.
    SkipAction = true;
    DisclosureButton->setChecked(false);
    SkipAction = false;
    Removed = false;
    Extented = false;
    // This selection is made with signals on, so that PpmField_Change brings back the width of the
    // field and the value pop-up. InitControls does not do that.
    PpmField->setCurrentIndex(0);
    {
        const QSignalBlocker block(PpmField);
        // Entries are taken from the front until Notes alone is left, which is the state
        // InitControls starts from.
        while (PpmField->count() > 1)
            PpmField->removeItem(0);
    }
    // InitControls appends the operators to what is there, so old ones would show up twice.
    PpmOperation->clear();
    InitControls();
}

void QueryItem::AddCriteria(qint32 code)
{
    // The position is the criteria code, which is stored as the tag. PpmOperation_Change
    // recognises "Is" and "Is Not" by these captions, so they have to agree in both places.
    static const char* const captions[] = {"Is", "Is Not", "Greater Than", "Less Than", "Contains"};
    if (code >= 0 && code <= 4)
        PpmOperation->addItem(QLatin1String(captions[code]), code);
}

void QueryItem::SetNumField()
{
    // The order of the list is Less Than, Greater Than, Is, Is Not, so a new row starts with Less
    // Than.
    for (qint32 code : {3, 2, 0, 1})
        AddCriteria(code);
    PpmOperation->setCurrentIndex(0);
    FillNumValueItems();
}

void QueryItem::PpmField_Change()
{
    if (PpmField->currentIndex() < 0)
        return;
    const QString key = fieldKey();
    // CurrentRow holds the field the controls were last set up for. Selecting it again returns
    // here and keeps the operator and value already chosen.
    if (key == CurrentRow)
        return;
    const int group = itemGroupOf(key);
    if (group >= 0) {
        // The field gives up room for the item pop-up. At the design sizes it gets 318 - 10 - 3 -
        // 165 - 10 = 130, and without items 318 - 10 - 3 = 305, its original width.
        PpmField->resize(PpmOperation->x() - 10 - PpmField->x() - PpmItem->width() - 10, PpmField->height());
        PpmItem->show();
        PpmItem->move(PpmItem->x(), PpmField->y());
    } else {
        PpmField->resize(PpmOperation->x() - 10 - PpmField->x(), PpmField->height());
        PpmItem->hide();
    }
    // The operators are emptied before a branch adds its own. This also fires PpmOperation_Change,
    // with the new field already selected.
    PpmOperation->clear();

    // The operators of SetNumField without its values, since the fields that use this fill in
    // values of their own or have them typed.
    const auto ratingOperators = [this] {
        for (qint32 code : {3, 2, 0, 1})
            AddCriteria(code);
        PpmOperation->setCurrentIndex(0);
    };
    if (same(key, QStringLiteral("MOOD")) || same(key, QStringLiteral("COPED")) ||
        same(key, QStringLiteral("SLEEP_QU"))) {
        UsePpm();
        SetNumField();
    } else if (same(key, QStringLiteral("EXERCISE"))) {
        UsePpm();
        ratingOperators();
        FillExerciseValues();
    } else if (same(key, QStringLiteral("MED_TAKEN"))) {
        UsePpm();
        AddCriteria(0);
        AddCriteria(1);
        PpmOperation->setCurrentIndex(0);
        FillMedValues();
    } else if (key.startsWith(QLatin1String("NUM_"), Qt::CaseInsensitive)) {
        UsePpm();
        ratingOperators();
        // Cutting off "NUM_" leaves the group key: NUM_TRIGGER becomes TRIGGER, group 1.
        FillNumSelectedValues(itemGroupOf(key.mid(4)));
    } else if (group >= 0) {
        UsePpm();
        FillItemList(group);
        ratingOperators();
        // Less Than is selected at this point, so the list without "Checked" is the right one;
        // choosing Is or Is Not later swaps it.
        FillModuleValueItems();
    } else if (same(key, kSleepHours)) {
        UseEdfForHours();
        ratingOperators();
    } else if (same(key, kNotes)) {
        UseEdf();
        AddCriteria(4);
        PpmOperation->setCurrentIndex(0);
    }
    // Set last, so that it names a field only once its controls are ready.
    CurrentRow = key;
}

void QueryItem::PpmOperation_Change()
{
    // Refilling the list selects its empty entry, so the caption is kept and looked up again
    // afterwards. "Rated 7" survives a change from Less Than to Is, while "Checked" has no entry
    // under Greater Than and leaves the value empty.
    const QString remembered = PpmValue->currentIndex() >= 0 ? PpmValue->currentText() : QString();
    if (itemGroupOf(fieldKey()) >= 0) {
        const QString op = PpmOperation->currentText();
        if (same(op, QStringLiteral("Is")) || same(op, QStringLiteral("Is Not")))
            FillModuleValueCheckedItems();
        else
            FillModuleValueItems();
    }
    for (int i = 0; i < PpmValue->count(); ++i) {
        if (same(PpmValue->itemText(i), remembered)) {
            PpmValue->setCurrentIndex(i);
            break;
        }
    }
}

void QueryItem::fillValues(const QList<QPair<QString, int>>& entries)
{
    PpmValue->clear();
    // GetValue takes an empty caption as an incomplete row, so the tag -1 is not read out as a
    // value.
    PpmValue->addItem(QString(), -1);
    for (const auto& e : entries)
        PpmValue->addItem(e.first, e.second);
    PpmValue->setCurrentIndex(0);
}

void QueryItem::FillNumValueItems()
{
    QList<QPair<QString, int>> entries;
    for (int n = 1; n <= 10; ++n)
        entries.append({QString::number(n), n});
    fillValues(entries);
}

void QueryItem::FillExerciseValues()
{
    QList<QPair<QString, int>> entries;
    // Steps of five from 0 to 55; the last entry stands for everything from 60 up and is stored as
    // 60.
    for (int n = 0; n <= 55; n += 5)
        entries.append({QString::number(n), n});
    entries.append({QStringLiteral("60+"), 60});
    fillValues(entries);
}

void QueryItem::FillMedValues()
{
    // The tags follow the order of the list, so Yes is 0 and No is 1, not the other way round.
    fillValues({{QStringLiteral("Yes"), 0}, {QStringLiteral("No"), 1}, {QStringLiteral("N/A"), 2}});
}

void QueryItem::FillNumSelectedValues(qint32 group)
{
    // A count that could not be read (and was told) offers no number.
    const SqlHelpers::ReadAnswer<QString> shown = MerDate::SqlFirstItemvalue(
        QStringLiteral("SELECT COUNT(*) AS SelCount") + kShownItemsOfGroup, {group}, QStringLiteral("SelCount"), -1);
    QList<QPair<QString, int>> entries;
    // Both ends are included: three shown items offer 0, 1, 2 and 3.
    for (int i = 0; shown.ok() && i <= shown.value().toInt(); ++i)
        entries.append({QString::number(i), i});
    fillValues(entries);
}

void QueryItem::FillModuleValueItems()
{
    QList<QPair<QString, int>> entries;
    for (int n = 1; n <= 10; ++n)
        entries.append({QStringLiteral("Rated ") + QString::number(n), n});
    fillValues(entries);
}

void QueryItem::FillModuleValueCheckedItems()
{
    // These two states have negative tags to stay apart from the ratings 1 to 10 and from 0 for
    // "Not Rated"; -1 already belongs to the empty entry.
    QList<QPair<QString, int>> entries = {{QStringLiteral("Checked"), -2}, {QStringLiteral("Not Checked"), -3}};
    for (int n = 1; n <= 10; ++n)
        entries.append({QStringLiteral("Rated ") + QString::number(n), n});
    entries.append({QStringLiteral("Not Rated"), 0});
    fillValues(entries);
}

QStringList QueryItem::GetItemsName(qint32 group)
{
    QStringList names;
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return names;
    // The lock is held from connecting to closing, so that no other user of the mutex works on the
    // connection in between. A failed connection gives an empty list.
    QMutexLocker lock(&db->accessMutex());
    if (!SqlHelpers::ConnectOrShow(*db, SqlHelpers::At(QStringLiteral("QueryItem.GetItemsName"))))
        return names;
    if (auto rs = db->SQLSelect(
            QStringLiteral("SELECT Caption") + kShownItemsOfGroup + QStringLiteral(" ORDER BY Number"), {group})) {
        for (; !rs->IsEOF(); rs->MoveNext())
            names.append(rs->Field(QStringLiteral("Caption")).StringValue());
        rs->Close();
    }
    db->Close();
    return names;
}

void QueryItem::FillItemList(qint32 group)
{
    // A group without shown items leaves the pop-up empty, never holding another group's items.
    const QStringList names = GetItemsName(group);
    PpmItem->clear();
    PpmItem->addItems(names);
    // With -1 selected GetValue reports the row as incomplete, so no criterion without an item
    // comes out of an empty group.
    PpmItem->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

void QueryItem::UsePpm()
{
    PpmValue->move(PpmValue->x(), PpmOperation->y());
    PpmValue->show();
    EdfValue->hide();
    UpDown->hide();
}

void QueryItem::UseEdf()
{
    PpmValue->hide();
    EdfValue->setGeometry(PpmValue->x(), PpmOperation->y(), PpmValue->width(), EdfValue->height());
    EdfValue->show();
    // The line edit serves both notes and hours, so text typed for one field must not carry over
    // to the other.
    EdfValue->clear();
    UpDown->hide();
}

void QueryItem::UseEdfForHours()
{
    UseEdf();
    // The arrows take their width from the line edit: 157 - 13 = 144, so the edit and arrows
    // together end where the value pop-up would.
    EdfValue->resize(PpmValue->width() - UpDown->width(), EdfValue->height());
    UpDown->move(EdfValue->x() + EdfValue->width(), PpmOperation->y());
    UpDown->show();
}

// ---- Value entry and the criterion ---------------------------------------------------------

std::unique_ptr<QueryData> QueryItem::GetValue() const
{
    const QString key = fieldKey();
    const bool typed = same(key, kNotes) || same(key, kSleepHours);
    // The condition picks one test by field: typed fields need some text, the others a selected
    // entry that is not the empty one.
    if (typed ? EdfValue->text().isEmpty() : PpmValue->currentIndex() < 0 || PpmValue->currentText().isEmpty())
        return nullptr;
    const int group = itemGroupOf(key);
    if (group >= 0 && PpmItem->currentIndex() < 0)
        return nullptr;

    // SubLastIdx and SubNextIdx stay at -1, as a single row does not know the list positions of
    // its linked criteria.
    auto q = std::make_unique<QueryData>();
    q->ID = ID;
    q->Target = key;
    q->Criteria = PpmOperation->currentData().toInt();
    q->IsSub = Type != 0;
    if (group >= 0) {
        const QString caption = PpmItem->currentText();
        q->TargetSub = caption;
        // The caption is exchanged for the id, so an item with id 12 is stored as "12". The first
        // caption that matches wins, and SetValue makes the way back through
        // ConvertSubItemIDToText.
        if (const QList<ItemDefinitionPtr>* items = CoreDataShared::ItemsForTarget(key)) {
            for (const ItemDefinitionPtr& item : *items) {
                if (item && same(item->Caption, caption)) {
                    q->TargetSub = QString::number(item->ID);
                    break;
                }
            }
        }
    }
    if (same(key, kNotes))
        q->Value = EdfValue->text();
    else if (same(key, kSleepHours))
        q->Value = RecordShared::HoursValue(EdfValue->text());
    else
        q->Value = qint32(PpmValue->currentData().toInt());
    return q;
}

void QueryItem::SetValue(const QList<QueryData>& list, qint32 index, qint32 kind)
{
    // An index outside the list leaves the row untouched.
    if (index < 0 || index >= list.size())
        return;
    const QueryData& record = list.at(index);
    ID = record.ID;
    // The field goes first because its handler rebuilds the operators and values, which would undo
    // anything set before it.
    for (int i = 0; i < PpmField->count(); ++i) {
        if (same(PpmField->itemData(i).toString(), record.Target)) {
            PpmField->setCurrentIndex(i);
            break;
        }
    }
    // The operator comes before the value for the same reason: for an item group, "Checked" is in
    // the list only under Is and Is Not.
    for (int i = 0; i < PpmOperation->count(); ++i) {
        if (PpmOperation->itemData(i).toInt() == record.Criteria) {
            PpmOperation->setCurrentIndex(i);
            break;
        }
    }
    // Only the stored kind changes. The layout and hidden buttons of a linked row come from
    // SetSubType, which runs in the constructor.
    Type = kind;
    if (itemGroupOf(record.Target) >= 0) {
        const QString caption = record.ConvertSubItemIDToText();
        for (int i = 0; i < PpmItem->count(); ++i) {
            if (same(PpmItem->itemText(i), caption)) {
                PpmItem->setCurrentIndex(i);
                break;
            }
        }
    } else {
        PpmItem->setCurrentIndex(-1);
    }

    const QString key = fieldKey();
    if (same(key, kNotes)) {
        EdfValue->setText(record.Value.toString());
    } else if (same(key, kSleepHours)) {
        // Rounded to one decimal, so 7.25 is shown as 7.3.
        EdfValue->setText(RecordShared::HoursText(std::round(record.Value.toDouble() * 10.0) / 10.0));
    } else if (record.Value.isValid()) {
        // A missing value would convert to 0, which is a real tag such as "Not Rated" or "Yes", so
        // the validity test above has to come first.
        const int value = record.Value.toInt();
        for (int i = 0; i < PpmValue->count(); ++i) {
            if (PpmValue->itemData(i).toInt() == value) {
                PpmValue->setCurrentIndex(i);
                break;
            }
        }
    }
}

bool QueryItem::EdfValue_KeyDown(int key, const QString& text, Qt::KeyboardModifiers modifiers)
{
    // The result true means the key is swallowed. Notes accept every key.
    if (!same(fieldKey(), kSleepHours))
        return false;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    // Shortcuts (copy, paste, undo) and lone modifier keys go through.
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier) || text.isEmpty())
        return false;
    if (RecordShared::IsHoursCharacter(text.at(0))) {
        // This looks at the text before the new character is in it; EdfValue_TextChange limits the
        // text that results.
        if (RecordShared::HoursValue(EdfValue->text()) > 24)
            EdfValue->setText(QStringLiteral("24"));
        return false;
    }
    QApplication::beep();
    return true;
}

void QueryItem::EdfValue_TextChange()
{
    if (!same(fieldKey(), kSleepHours))
        return;
    const QString text = EdfValue->text();
    if (text.isEmpty())
        return;
    // This also covers text that did not come from a key press, such as pasted text. Each setText
    // below signals again, but "24" and "0" pass both tests, so the second round changes nothing.
    const double hours = RecordShared::HoursValue(text);
    if (hours > 24)
        EdfValue->setText(QStringLiteral("24"));
    else if (hours == 0 && text != QLatin1String("0"))
        EdfValue->setText(QStringLiteral("0"));
}

void QueryItem::UpDown_Up()
{
    float v = float(RecordShared::HoursValue(EdfValue->text()));
    if (v > 24)
        v = 24;
    // Half-hour steps wrap round past 24: 23.5 goes to 24, and 24 goes by way of 24.5 to 0.5.
    v += 0.5f;
    if (v > 24)
        v -= 24;
    EdfValue->setText(RecordShared::HoursText(v));
}

void QueryItem::UpDown_Down()
{
    float v = float(RecordShared::HoursValue(EdfValue->text()));
    if (v < 0)
        v = 0;
    // The counterpart wraps below zero: 0.5 goes to 0, and 0 goes by way of -0.5 to 23.5.
    v -= 0.5f;
    if (v < 0)
        v += 24;
    EdfValue->setText(RecordShared::HoursText(v));
}

bool QueryItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdfValue && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true ends the event here, so the line edit never sees the refused key.
        if (EdfValue_KeyDown(key->key(), key->text(), key->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Buttons and the triangle --------------------------------------------------------------

void QueryItem::DisclosureButton_Action()
{
    if (SkipAction)
        return;
    // The state is taken over before the box is looked up, so it matches the triangle even when
    // there is no box.
    Extented = DisclosureButton->isChecked();
    QueryBox* b = box();
    if (!b) {
        KestrinAssert::LogAndAssert(false, QStringLiteral("QueryItem.DisclosureButton.Action"), QString(),
                                    QStringLiteral("Self.Window=Nil"), false);
        return;
    }
    // The three rows of a group share the ID, so this number is enough for the box to find the
    // linked rows.
    if (Extented)
        b->ShowSubItems(ID);
    else
        b->HideSubItems(ID);
}

void QueryItem::RemoveButton_Action()
{
    if (QueryBox* b = box())
        b->RemoveQueryItem(ID);
}

void QueryItem::AddButton_Action()
{
    if (QueryBox* b = box())
        b->AddQueryItem(ID);
}
