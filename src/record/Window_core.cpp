/*
 * Builds a fixed form of 25 text fields from a table, fills them with the stored titles and writes
 * them back after a confirmation. The table kFields links each field number to a property, a
 * position and a length, and both loading and storing walk it. Confirming runs Validate first,
 * which may write the titles and the cleared day values itself through storeWithResets; ShowDialog
 * then only copies the texts into the titles object. Otherwise ShowDialog saves them through
 * ChangeObject and puts the old texts back when that fails. IsOK and m_storedWithResets carry the
 * outcome to ShowDialog.
 */
#include "record/Window_core.h"

#include "controls/OKCancelControl.h"
#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerCoreDefine.h"
#include "database/MerDatabase.h"
#include "database/SqlHelpers.h"
#include "platform/Dialogs.h"
#include "platform/FontMap.h"
#include "platform/SqlDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QVariant>

namespace {

// One text field: its number, the MerCoreDefine property it edits, its place and its limit.
struct Field
{
    // Runs from 1 to 12 and from 14 to 26; there is no 13, so a loop over plain numbers would hit
    // a gap.
    int number;
    // Serves as the property name of the titles object and as the column name in storeWithResets,
    // so both must keep the same spelling.
    const char* property;
    int left;
    int top;
    int width;
    int limit;
};

// In the order in which ShowDialog loads and stores them.
const Field kFields[] = {
    {1, "Long1", 85, 33, 290, 32},          {2, "Short1", 85, 59, 165, 16},
    {3, "Long2", 85, 116, 290, 32},         {4, "Short2", 85, 142, 165, 16},
    {5, "Long3", 85, 199, 415, 32},         {6, "Short3", 85, 225, 165, 16},
    {7, "Long4", 85, 282, 415, 32},         {8, "Short4", 85, 308, 165, 16},
    {9, "Long5", 85, 366, 415, 32},         {10, "Short5", 85, 393, 165, 16},
    {11, "Long6", 85, 450, 415, 32},        {12, "Short6", 85, 476, 165, 16},
    {14, "LabelDepress", 309, 59, 90, 16},  {15, "LabelElevate", 410, 59, 90, 16},
    {16, "LabelNotWell", 309, 142, 90, 16}, {17, "LabelVeryWell", 410, 142, 90, 16},
    {18, "LabelPoor", 309, 225, 90, 16},    {19, "LabelGreat", 410, 225, 90, 16},
    {20, "LabelMinutes", 309, 308, 90, 16}, {21, "LabelText", 410, 308, 90, 16},
    {22, "LabelYes", 309, 476, 55, 8},      {23, "LabelNo", 377, 476, 55, 8},
    {24, "LabelNA", 445, 476, 55, 8},       {25, "AbbrMood", 440, 33, 60, 6},
    {26, "AbbrCoped", 440, 116, 60, 6},
};

// The measures, in the order in which their past values are cleared: the fields that name
// them, their column of Merdate and the value that stands for "not entered".
struct Measure
{
    QList<int> fields;
    const char* column;
    int value;
};

// Each of the 25 field numbers stands in exactly one row here, so a changed field leads to exactly
// one cleared column. A field added to kFields needs a place here too, or its change would clear
// nothing.
const Measure kMeasures[] = {
    {{1, 2, 25, 14, 15}, "intFelt", 0},     {{3, 4, 26, 16, 17}, "IntThingsWent", 0},
    {{5, 6, 18, 19}, "IntSleepQuality", 0}, {{7, 8, 20, 21}, "IntExercise", -1},
    {{9, 10}, "IntSleepHours", -1},         {{11, 12, 22, 23, 24}, "intmedications", 3},
};

const Field* fieldOf(int number)
{
    for (const Field& f : kFields)
        if (f.number == number)
            return &f;
    return nullptr;
}

// The text held by the titles object now, which stays the old one until ShowDialog takes over the
// typed texts. Empty when no diary is open or the number is unknown.
QString stored(int number)
{
    const MerCoreDefine* titles = GlobalFunctions::db ? GlobalFunctions::db->CoreDefine.get() : nullptr;
    const Field* f = fieldOf(number);
    return titles && f ? titles->property(f->property).toString() : QString();
}

// Fields 14 to 21, the labels of the four sliders, may stay blank. For example a blank 14 passes,
// while a blank 12 or 22 stops the confirmation.
bool required(int number)
{
    return number < 13 || number > 21;
}

} // namespace

Window_core::Window_core(QWidget* parent) : DialogShared(parent)
{
    setObjectName(QStringLiteral("Window_core"));
    setWindowTitle(QStringLiteral("Custom"));
    setFixedSize(520, 600);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    OKCancelButton = new OKCancelControl(this);
    OKCancelButton->setObjectName(QStringLiteral("OKCancelButton"));
    OKCancelButton->setGeometry(328, 558, 172, 22);
    OKCancelButton->setActionButtonText(QStringLiteral("OK"));
    OKCancelButton->setCancelButtonText(QStringLiteral("Cancel"));
    OKCancelButton->setActionButtonEnabled(false);

    // Sizes as the layout gives them, in pixels: 11 for the captions and the note, the system
    // size for the bold headings.
    QFont caption = FontMap::font(QStringLiteral("System"));
    caption.setPixelSize(11);
    QFont heading = FontMap::font(QStringLiteral("System"), 0, true);
    heading.setPixelSize(13);
    QFont text = FontMap::font(QStringLiteral("System"));
    text.setPixelSize(12);
    // The narrow fields of the labels, answers and abbreviations hold their default texts whole.
    QFont narrowText = text;
    narrowText.setPixelSize(10);
    const auto label = [&](int number, const QString& text, const QRect& at, const QFont& font) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QStringLiteral("StaticText%1").arg(number));
        l->setGeometry(at);
        l->setFont(font);
        m_labels.insert(number, l);
    };
    // The number must be in kFields, as the found entry is used without a test. The order of the
    // calls fills m_order, which decides the blank field that Validate reports first.
    const auto field = [&](int number) {
        const Field* f = fieldOf(number);
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("TextField%1").arg(number));
        e->setGeometry(f->left, f->top, f->width, 22);
        e->setMaxLength(f->limit);
        e->setFont(f->width <= 90 ? narrowText : text);
        m_fields.insert(number, e);
        m_order.append(number);
    };

    const struct
    {
        const char* text;
        int top;
        int width;
        int longTop;
        int shortTop;
    } groups[] = {{"Slider 1", 11, 100, 35, 59},      {"Slider 2", 94, 100, 118, 142},
                  {"Slider 3", 177, 100, 201, 225},   {"Slider 4", 260, 132, 284, 308},
                  {"Text Field", 344, 100, 368, 393}, {"Radio Buttons Group", 428, 199, 452, 476}};
    // Each pass makes three captions and two fields: g = 0 gives labels 1 to 3 and fields 1 and 2,
    // g = 5 gives labels 16 to 18 and fields 11 and 12.
    for (int g = 0; g < 6; ++g) {
        const int first = 3 * g + 1;
        label(first, QLatin1String(groups[g].text), {20, groups[g].top, groups[g].width, 20}, heading);
        label(first + 1, QStringLiteral("Long Title:"), {20, groups[g].longTop, 100, 20}, caption);
        label(first + 2, QStringLiteral("Short Title:"), {20, groups[g].shortTop, 100, 20}, caption);
        field(2 * g + 1);
        field(2 * g + 2);
    }
    const QString labels = QStringLiteral("Labels:");
    label(20, labels, {267, 59, 40, 20}, caption);
    field(14);
    field(15);
    label(21, labels, {267, 142, 40, 20}, caption);
    field(16);
    field(17);
    label(22, labels, {267, 225, 40, 20}, caption);
    field(18);
    field(19);
    label(23, labels, {267, 308, 40, 20}, caption);
    field(20);
    label(24, labels, {267, 476, 40, 20}, caption);
    field(22);
    field(23);
    field(24);
    field(25);
    label(25, QStringLiteral("Abbrev.:"), {387, 33, 51, 20}, caption);
    field(26);
    label(26, QStringLiteral("Abbrev.:"), {387, 116, 51, 20}, caption);
    field(21);
    // clang-format off
    label(27, QStringLiteral("If you rename a field title or label you are given the option of permanently deleting past data contained in that field. It is strongly recommended that you export your records or print/PDF your full history before deleting any data."),
          {20, 513, 480, 42}, caption);
    // clang-format on
    m_labels.value(27)->setWordWrap(true);

    // The keyboard goes through each group row by row, left to right.
    const int focus[] = {1, 25, 2, 14, 15, 3, 26, 4, 16, 17, 5, 6, 18, 19, 7, 8, 20, 21, 9, 10, 11, 12, 22, 23, 24};
    // The fields were created in another order, so each neighbouring pair is linked by hand: 25
    // numbers give 24 links.
    for (size_t i = 0; i + 1 < std::size(focus); ++i)
        setTabOrder(m_fields.value(focus[i]), m_fields.value(focus[i + 1]));
    setTabOrder(m_fields.value(24), OKCancelButton);

    connect(OKCancelButton, &OKCancelControl::Open, this, &Window_core::OKCancelButton_Open);
    connect(OKCancelButton, &OKCancelControl::OKAction, this, &Window_core::OKCancelButton_OKAction);
    connect(OKCancelButton, &OKCancelControl::CancelAction, this, &Window_core::OKCancelButton_CancelAction);
    // Runs after the connections, since an Open signal sent during this call would otherwise find
    // no receiver.
    OKCancelButton->open();
}

void Window_core::OKCancelButton_Open()
{
    OKCancelButton->setActionButtonText(QStringLiteral("Save"));
    OKCancelButton->setActionButtonEnabled(true);
}

// A false from Validate leaves the window open with the typed texts. Hiding the dialog ends the
// exec loop in ShowDialog, which then looks at IsOK and not at the result of exec.
void Window_core::OKCancelButton_OKAction()
{
    if (!Validate())
        return;
    IsOK = true;
    hide();
}

// Does not set IsOK, without which ShowDialog stores nothing.
void Window_core::OKCancelButton_CancelAction()
{
    close();
}

void Window_core::ShowDialog()
{
    MerDatabase* db = GlobalFunctions::db.get();
    // Its OK stores every title shown: never those of a diary that a restore replaced.
    if (!db || !db->EnsureRead(db->CoreDefine.get(), QStringLiteral("The titles could not be shown for a change")))
        return;
    for (const Field& f : kFields) {
        QLineEdit* field = m_fields.value(f.number);
        field->setText(stored(f.number));
        field->home(false); // a text longer than the field shows its start
    }

    setWindowModality(Qt::ApplicationModal);
    Dialogs::Shown record;
    record.kind = QStringLiteral("Window_core");
    record.title = windowTitle();
    const QVariant answer = Dialogs::custom(record, [this]() -> QVariant {
        exec();
        return IsOK;
    });
    // An answer holding a Driver replaces the modal display; the function then works the dialog
    // itself and can confirm it through the same handlers.
    if (answer.metaType() == QMetaType::fromType<Driver>())
        if (const Driver drive = answer.value<Driver>())
            drive(this);
    if (!IsOK)
        return;

    MerCoreDefine* titles = db->CoreDefine.get();
    QVariantList before; // the titles as they were read, just before the change
    // Entry i of before belongs to kFields[i], which the undo loop further down relies on. If this
    // never runs, before stays empty and that loop changes nothing.
    const auto take = [this, titles, &before] {
        for (const Field& f : kFields) {
            before << titles->property(f.property);
            titles->setProperty(f.property, m_fields.value(f.number)->text());
        }
        return true;
    };
    // storeWithResets has already committed the same texts, so only the object in memory is
    // brought up to date.
    if (m_storedWithResets) {
        take();
    } else {
        bool saved = false;
        QStringList told;
        {
            // One refusal, one box: what the re-read or the save told of its failure says it all;
            // only a save that failed without a word is told here.
            const Dialogs::Collector collector;
            {
                const SqlHelpers::RefusedWrites refused(QStringLiteral("The titles were not saved"));
                saved = db->ChangeObject(titles, QStringLiteral("The titles were not saved"),
                                         [&take](Persistentable&) { return take(); });
            }
            told = collector.texts();
        }
        if (!saved) {
            // The titles shown stay those of the diary (titles that could not be read again were
            // never changed).
            for (qsizetype i = 0; i < before.size(); ++i)
                    titles->setProperty(kFields[i].property, before.at(i));
            if (told.isEmpty())
                Dialogs::message(QStringLiteral("Failed to save the titles."));
            else
                Dialogs::showKept(told, Dialogs::Icon::Stop);
            return;
        }
        Dialogs::showKept(told);
    }
    // Reached after both ways of storing; a cancel or a failed save returns earlier.
    db->SaveTimeModification();
}

// Decides whether the dialog may close. Blank required fields and Cancel give false; no change and
// Don't Remove give true and leave the saving to ShowDialog; Remove saves at once and passes on
// the result of storeWithResets.
bool Window_core::Validate()
{
    for (int number : m_order) {
        if (required(number) && m_fields.value(number)->text().isEmpty()) {
            m_fields.value(number)->setFocus();
            // clang-format off
            Dialogs::message(QStringLiteral("Please provide long and short titles for each field and the label of each radio button."));
            // clang-format on
            return false;
        }
    }
    // Letter case does not count: Sleep changed to SLEEP brings no question about old data,
    // although ShowDialog still stores the new spelling.
    const auto changed = [this](int number) {
        return m_fields.value(number)->text().compare(stored(number), Qt::CaseInsensitive) != 0;
    };
    bool any = false;
    for (const Field& f : kFields)
        any = any || changed(f.number);
    if (!any)
        return true;

    Dialogs::MessageBox question;
    question.icon = Dialogs::Icon::Question;
    question.title = QStringLiteral("Merrowin");
    question.message = QStringLiteral("Do you want to delete the data contained in your changed fields?");
    // clang-format off
    question.explanation = QStringLiteral("It is strongly recommended that you export your records or print/PDF your full history before deleting any data.");
    // clang-format on
    question.actionCaption = QStringLiteral("Remove");
    question.alternateCaption = QStringLiteral("Don't Remove");
    question.cancelCaption = QStringLiteral("Cancel");
    // Keeping the data is what Return does.
    question.defaultButton = 1;
    switch (Dialogs::showMessageBox(question)) {
    case Dialogs::Button::Alternate:
        return true;
    case Dialogs::Button::Cancel:
        return false;
    case Dialogs::Button::Action:
        break;
    }
    // Example: new texts in fields 14 and 5 give two entries, intFelt with 0 and IntSleepQuality
    // with 0, in the order of kMeasures. At least one field has changed by now, so the list is not
    // empty.
    QList<QPair<QString, int>> resets;
    for (const Measure& m : kMeasures)
        if (std::any_of(m.fields.cbegin(), m.fields.cend(), changed))
            resets.append({QLatin1String(m.column), m.value});
    return storeWithResets(resets);
}

// The titles in memory are left alone here; ShowDialog updates them after the commit. The backup
// runs before the lock is taken, and without it nothing is written.
bool Window_core::storeWithResets(const QList<QPair<QString, int>>& resets)
{
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db || !GlobalFunctions::BackupBeforeWrite())
        return false;
    const MerCoreDefine* titles = db->CoreDefine.get();
    const QString table = DBShared::GetTableNameFromObj(db->CoreDefine.get());
    QStringList assignments;
    QVariantList values;
    // Placeholders and values grow side by side: 25 texts for the 25 assignments, then the ID for
    // the WHERE clause. A value added out of place would shift every later one.
    for (const Field& f : kFields) {
        assignments.append(QLatin1String(f.property) + QStringLiteral(" = ?"));
        values.append(m_fields.value(f.number)->text());
    }
    values.append(titles->property("ID"));
    SqlHelpers::Failure failure;
    bool written = false;
    {
        // Held from Connect to Close and released at the end of the block, before ShowFailedWrite
        // can open its box.
        QMutexLocker lock(&db->accessMutex());
        if (!db->Connect()) {
            failure = {db->ErrorCode(), db->ErrorMessage()};
        } else {
            // Every clearing and the titles that caused it: all of them or none.
            written = true;
            // There is no WHERE clause: the value goes into every row of Merdate, such as 3 into
            // intmedications. After a first failure the && skips the remaining statements.
            for (const auto& [column, value] : resets)
                written =
                    written &&
                    db->SQLExecute(QStringLiteral("UPDATE Merdate SET ") + column + QStringLiteral(" = ?"), {value});
            written =
                written && db->SQLExecute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                              assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ID = ?"),
                                          values);
            // An UPDATE that matches no row still succeeds. Reading the ID back finds that case,
            // so the clearings are not committed without the titles.
            auto row = written
                           ? db->SQLSelect(QStringLiteral("SELECT ID FROM ") + table + QStringLiteral(" WHERE ID = ?"),
                                           {titles->property("ID")})
                           : nullptr;
            written = written && row && !row->IsEOF() && db->Commit();
            if (!written)
                failure = SqlHelpers::RollBack(*db, false);
            db->Close();
        }
    }
    if (written) {
        m_storedWithResets = true;
        return true;
    }
    SqlHelpers::ShowFailedWrite(failure.code, QStringLiteral("Failed to save the titles."), failure.message,
                                QStringLiteral("The titles were not saved"));
    return false;
}
