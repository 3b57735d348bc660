/*
 * Edits the advanced settings of the module held by the editor window: its order, macro, last-day
 * option and some cells of its fields. ShowDialog() copies the editor's MData and MFields into the
 * controls with fill(), runs the dialog, and calls writeBack() only if it was confirmed and
 * something was edited; until then the editor's data stays untouched. Edits are noted in IsChanged
 * through the controls' signals, which m_filling mutes while the code itself sets the controls.
 * The syntax check is separate: it runs the macro text through MacroTester and selects the line of
 * the first error reported.
 */
#include "modules/ModAdvancedDialog.h"
#include "modules/ModRuntimeCheck.h"

#include "modules/ModShared.h"
#include "modules/Window_modules.h"
#include "platform/Dialogs.h"
#include "platform/FontMap.h"
#include "record/RowListWidget.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>
#include <cmath>

namespace {

// The order must match the column titles and the widths given in the constructor, since cells are
// addressed by these values.
enum Column { TitleColumn, ReferColumn, LastValueColumn, WidthColumn, EditableColumn, ButtonColumn };

constexpr int kMacroLimit = 200000;
// clang-format off
const QString kInvalidReferID = QStringLiteral(" isn't a valid Refer ID. It couldn't contain some punctuation characters or whitespaces.");
// clang-format on
// The lines that the checked source holds ahead of the macro's first line (the prelude, a blank
// line, the run constants and another blank line).
constexpr int kCheckedSourceLead = 101;

QString yesNo(bool yes)
{
    return yes ? QStringLiteral("Yes") : QStringLiteral("No");
}

// A width's share of the total, to two decimals, as "33.33%" or "50%".
QString share(int width, int total)
{
    // Without this, a module whose widths add up to 0 would divide by zero; its Width cells stay
    // empty instead.
    if (total == 0)
        return QString();
    // Width 1 of a total of 3 gives 3333.33, rounded to 3333 and shown as 33.33%; 1 of 2 gives
    // 5000 and shows as 50%. The factor is a double so that neither the product nor the division
    // is done in integers.
    return QString::number(std::round(width * 10000.0 / total) / 100.0) + QLatin1Char('%');
}

} // namespace

ModAdvancedDialog::ModAdvancedDialog(Window_modules* editor) : ModSheetDialog(editor), m_editor(editor)
{
    setObjectName(QStringLiteral("ModAdvancedDialog"));
    setWindowTitle(QStringLiteral("Advanced Options"));
    setFixedSize(580, 495);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    SttModName = control<QLabel>(this, "SttModName", QStringLiteral("Module Name:"), {19, 14, 540, 18});
    SttModName->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));
    SttModName->setWordWrap(true);
    StaticText4 = control<QLabel>(this, "StaticText4",
                                  QStringLiteral("(Don't make any change, if you are not clear about the options.)"),
                                  {22, 32, 537, 14});
    StaticText4->setFont(FontMap::layoutFont(QStringLiteral("System"), 10));
    ChkPrebuilt = control<QCheckBox>(this, "ChkPrebuilt", QStringLiteral("Prebuilt Module"), {19, 56, 142, 20});
    ChkPrebuilt->setEnabled(false);
    EdfPrebuiltID = new QLineEdit(this);
    EdfPrebuiltID->setObjectName(QStringLiteral("EdfPrebuiltID"));
    EdfPrebuiltID->setGeometry(163, 56, 80, 22);
    EdfPrebuiltID->hide();
    StaticText1 = control<QLabel>(this, "StaticText1", QStringLiteral("Order"), {379, 58, 92, 20});
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EdfOrder = new QLineEdit(this);
    EdfOrder->setObjectName(QStringLiteral("EdfOrder"));
    EdfOrder->setGeometry(477, 57, 83, 22);
    EdfOrder->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));
    // Typing is held to at most two digits, so 0 to 99 or nothing. The validator does not act on
    // setText(), so fill() can still show a larger stored order.
    EdfOrder->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), EdfOrder));
    StaticText3 = control<QLabel>(this, "StaticText3", QStringLiteral("Fields"), {21, 84, 100, 18});
    FieldsList =
        new RowListWidget({QStringLiteral("Field Title"), QStringLiteral("Refer ID"), QStringLiteral("Last Value"),
                           QStringLiteral("Width"), QStringLiteral("Editable"), QStringLiteral("Button")},
                          20, this);
    FieldsList->setObjectName(QStringLiteral("FieldsList"));
    FieldsList->setGeometry(20, 103, 541, 160);
    FieldsList->setDragDropMode(QAbstractItemView::NoDragDrop);
    const int widths[] = {140, 100, 100, 60, 65, 60};
    for (int c = 0; c < 6; ++c)
        FieldsList->setColumnWidth(c, widths[c]);
    StaticText2 = control<QLabel>(this, "StaticText2", QStringLiteral("Macro"), {21, 276, 66, 18});
    PbnTest = pushButton(this, "PbnTest", QStringLiteral("Syntax Check"), {88, 274, 105, 19});
    PbnTest->setFont(FontMap::layoutFont(QStringLiteral("System"), 10));
    SttErr = control<QLabel>(this, "SttErr", QString(), {203, 276, 355, 18});
    EdfMacro = new QPlainTextEdit(this);
    EdfMacro->setObjectName(QStringLiteral("EdfMacro"));
    EdfMacro->setGeometry(20, 296, 541, 148);
    EdfMacro->setFont(FontMap::layoutFont(QStringLiteral("System"), 12));
    // Tab moves on to the next control, so the key cannot put a tab character into the macro.
    EdfMacro->setTabChangesFocus(true);
    EdfMacro->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ChkShowLast = control<QCheckBox>(this, "ChkShowLast", QStringLiteral("Show Records of Last Day by Default"),
                                     {19, 453, 315, 20});
    OKButton = pushButton(this, "OKButton", QStringLiteral("OK"), {368, 455, 90, 20});
    CancelButton = pushButton(this, "CancelButton", QStringLiteral("Cancel"), {470, 455, 90, 20});

    setTabOrder(ChkPrebuilt, EdfOrder);
    setTabOrder(EdfOrder, FieldsList);
    setTabOrder(FieldsList, PbnTest);
    setTabOrder(PbnTest, EdfMacro);
    setTabOrder(EdfMacro, ChkShowLast);
    setTabOrder(ChkShowLast, OKButton);
    setTabOrder(OKButton, CancelButton);

    connect(PbnTest, &QPushButton::clicked, this, &ModAdvancedDialog::PbnTest_Action);
    connect(ChkPrebuilt, &QCheckBox::toggled, this, &ModAdvancedDialog::edited);
    connect(ChkShowLast, &QCheckBox::toggled, this, &ModAdvancedDialog::edited);
    connect(EdfOrder, &QLineEdit::textChanged, this, &ModAdvancedDialog::edited);
    connect(EdfPrebuiltID, &QLineEdit::textChanged, this, &ModAdvancedDialog::EdfPrebuiltID_TextChange);
    LimitLength(EdfMacro, kMacroLimit);
    connect(EdfMacro, &QPlainTextEdit::textChanged, this, &ModAdvancedDialog::edited);
    // The signal also comes for changes made by code, such as the trimming in
    // FieldsList_CellAction(); without the m_filling test that method would call itself again
    // through its own setText().
    connect(FieldsList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!m_filling)
            FieldsList_CellAction(FieldsList->indexOfTopLevelItem(item), column);
    });
    connect(FieldsList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        // All rows carry the editable flag, so the choice of cells is made here: Last Value in any
        // module, Refer ID only in one that is not prebuilt.
        const bool editable = column == LastValueColumn || (column == ReferColumn && !prebuilt());
        if (editable)
            FieldsList->EditCell(FieldsList->indexOfTopLevelItem(item), column);
    });
    connect(&MacroTester, &ModMacro::CompilerError, this, &ModAdvancedDialog::MacroTester_CompilerError);
    FieldsList_Open();
    Event_Open();
}

void ModAdvancedDialog::Event_Open()
{
    setUpButtons(OKButton, CancelButton, QStringLiteral("Cancel"), QStringLiteral("OK"), false);
}

void ModAdvancedDialog::FieldsList_Open()
{
    FieldsList->header()->setSectionsClickable(false);
}

void ModAdvancedDialog::keyPressEvent(QKeyEvent* event)
{
    // Neither bottom button answers Escape or Return.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject() and drop the edits; taking the event here
        // keeps the dialog open.
        event->accept();
        return;
    }
    ModSheetDialog::keyPressEvent(event);
}

// Slot shared by the plain controls. IsChanged is never cleared in these methods, so an edit that
// is later undone by hand still leads to writeBack().
void ModAdvancedDialog::edited()
{
    if (!m_filling)
        IsChanged = true;
}

void ModAdvancedDialog::EdfPrebuiltID_TextChange()
{
    edited();
    // A positive ID ticks the box, but no other text unticks it. The user can change neither
    // control, one being disabled and the other hidden, so this runs when fill() sets the text.
    if (ModShared::LeadingInteger(EdfPrebuiltID->text()) > 0)
        ChkPrebuilt->setChecked(true);
}

bool ModAdvancedDialog::prebuilt() const
{
    return ChkPrebuilt->isChecked();
}

bool ModAdvancedDialog::confirmed()
{
    // Must come before ShowDialog() looks at IsChanged and the list: a text that is put into its
    // cell here still raises itemChanged and so counts as an edit.
    FieldsList->FinishEdit();
    Cancelled = false;
    return true;
}

void ModAdvancedDialog::reject()
{
    Cancelled = true;
    QDialog::reject();
}

// Serves one showing per dialog object, since rows are appended without clearing the list and
// controls are disabled but not enabled again.
void ModAdvancedDialog::fill()
{
    const ModData& module = m_editor->MData;
    const QList<ModField>& fields = m_editor->MFields;
    m_filling = true;
    const QString prebuiltText = module.PreBuilt.Value;
    ChkPrebuilt->setChecked(prebuiltText != QLatin1String("0") && !prebuiltText.isEmpty());
    EdfOrder->setText(QString::number(module.Order));
    EdfMacro->setPlainText(module.Macro.Value);
    ChkShowLast->setChecked(ModShared::IsYes(module.ShowLastRecords.Value));
    EdfPrebuiltID->setText(prebuiltText);
    // Read only now, because setting the ID text above can itself tick the box through
    // EdfPrebuiltID_TextChange().
    const bool isPrebuilt = prebuilt();
    // Removed fields still count in the width total.
    int total = 0;
    // With three fields of width 100, one of them removed, the two listed rows show 33.33% each,
    // so the column need not add up to 100%.
    for (const ModField& field : fields)
        total += ModShared::LeadingInteger(field.Width.Value);
    for (int i = 0; i < fields.size(); ++i) {
        const ModField& field = fields.at(i);
        if (field.Removed)
            continue;
        auto* item = new QTreeWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable |
                       (isPrebuilt ? Qt::NoItemFlags : Qt::ItemIsUserCheckable));
        // Rows and fields do not share numbers once a removed field is skipped: with field 1
        // removed, row 1 stands for field 2. writeBack() finds the field by this index.
        item->setData(TitleColumn, Qt::UserRole, i);
        item->setText(TitleColumn, field.Title);
        item->setText(ReferColumn, field.ReferID.Value);
        item->setText(LastValueColumn, field.LastValue.Value);
        item->setText(WidthColumn, share(ModShared::LeadingInteger(field.Width.Value), total));
        const bool editableCells = !ModShared::IsYes(field.NotEditable.Value);
        const bool buttonCells = ModShared::IsYes(field.IsButton.Value);
        // A prebuilt module gets plain words in place of check boxes, so there is nothing to
        // toggle in these two columns.
        if (isPrebuilt) {
            item->setText(EditableColumn, yesNo(editableCells));
            item->setText(ButtonColumn, yesNo(buttonCells));
        } else {
            item->setCheckState(EditableColumn, editableCells ? Qt::Checked : Qt::Unchecked);
            item->setCheckState(ButtonColumn, buttonCells ? Qt::Checked : Qt::Unchecked);
        }
        FieldsList->addTopLevelItem(item);
    }
    if (isPrebuilt) {
        EdfMacro->setEnabled(false);
        ChkShowLast->setEnabled(false);
    }
    // A module with days' rows, or whose rows could not be checked, keeps its setting.
    const SqlHelpers::Exists filled = m_editor->MData.IsFilledData();
    // Disabling only keeps the user out. For a module that is not prebuilt, writeBack() still
    // writes the box, whose state is then the one set above.
    if (filled.failed() || filled.value())
        ChkShowLast->setEnabled(false);
    m_filling = false;
}

void ModAdvancedDialog::FieldsList_CellAction(int row, int column)
{
    // Set before the Refer ID is checked, so even an entry that is refused and emptied counts as a
    // change.
    IsChanged = true;
    RowEdited = row;
    if (column != ReferColumn)
        return;
    QTreeWidgetItem* item = FieldsList->topLevelItem(row);
    if (!item)
        return;
    const QString referID = item->text(ReferColumn).trimmed();
    m_filling = true;
    item->setText(ReferColumn, referID);
    m_filling = false;
    // The text is already trimmed, so only a space inside the ID is refused: " ab " is kept as
    // "ab", while "a b" and "a,b" are emptied after the message. An empty ID is accepted.
    if (!referID.isEmpty() && (referID.contains(QLatin1Char(',')) || referID.contains(QLatin1Char(' ')))) {
        Dialogs::message(referID + kInvalidReferID, QString(), this);
        // The row is fetched again by number, as the item pointer taken before the message is not
        // relied on after it.
        if (QTreeWidgetItem* edited = FieldsList->topLevelItem(RowEdited)) {
            m_filling = true;
            edited->setText(ReferColumn, QString());
            m_filling = false;
        }
    }
}

// Changes only the editor's data in memory and marks the module as changed. Removed fields have no
// row and so keep their values.
void ModAdvancedDialog::writeBack()
{
    ModData& module = m_editor->MData;
    QList<ModField>& fields = m_editor->MFields;
    module.PreBuilt.Value =
        prebuilt() ? QString::number(ModShared::LeadingInteger(EdfPrebuiltID->text())) : QStringLiteral("0");
    module.Order = ModShared::LeadingInteger(EdfOrder->text());
    module.Macro.Value = EdfMacro->toPlainText();
    for (int r = 0; r < FieldsList->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = FieldsList->topLevelItem(r);
        const int index = item->data(TitleColumn, Qt::UserRole).toInt();
        if (index < 0 || index >= fields.size())
            continue;
        ModField& field = fields[index];
        field.LastValue.Value = item->text(LastValueColumn);
        // In a prebuilt module, Last Value is the one cell taken over from the list.
        if (prebuilt())
            continue;
        field.ReferID.Value = item->text(ReferColumn);
        // For a field of another type the two check boxes are not written back. Editable is stored
        // inverted, in NotEditable, which is why a tick writes "1" there but "0" in IsButton.
        if (field.Type == ModField::Text) {
            field.NotEditable.Value =
                item->checkState(EditableColumn) == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
            field.IsButton.Value =
                item->checkState(ButtonColumn) == Qt::Checked ? QStringLiteral("0") : QStringLiteral("1");
        }
    }
    if (!prebuilt())
        module.ShowLastRecords.Value = ChkShowLast->isChecked() ? QStringLiteral("0") : QStringLiteral("1");
    m_editor->IsModChanged = true;
}

void ModAdvancedDialog::ShowDialog()
{
    // Has to come before the display, and its own changes must not set IsChanged, or every OK
    // would write back and mark the module as changed.
    fill();
    showModally(this);
    if (!Cancelled && IsChanged)
        writeBack();
    hide();
}

void ModAdvancedDialog::PbnTest_Action()
{
    SttErr->clear();
    const QString code = EdfMacro->toPlainText();
    if (code.isEmpty()) {
        // An empty macro passes without a run of the tester.
        SttErr->setText(QStringLiteral("No Error Found."));
        return;
    }
    MacroTester.Context = std::make_unique<ModRuntimeCheck>();
    // Must be cleared before Check() and is read right after it, so this relies on errors being
    // signalled before Check() returns.
    FoundAnError = false;
    MacroTester.Check(code);
    if (!FoundAnError)
        SttErr->setText(QStringLiteral("No Error Found."));
}

void ModAdvancedDialog::MacroTester_CompilerError(qint32 line, qint32 errorNumber, const QString&)
{
    // Only the first error of a run is shown; later ones may merely follow from it and would move
    // the selection.
    if (FoundAnError)
        return;
    SttErr->setText(QStringLiteral("Found an error, error number: %1.").arg(errorNumber));
    const int macroLine = line - kCheckedSourceLead;
    const QTextBlock block = EdfMacro->document()->findBlockByNumber(macroLine);
    if (macroLine >= 0 && block.isValid()) {
        QTextCursor cursor(block);
        // The selection runs to the start of the next line and so takes in the line break; the
        // last line has no successor and is selected up to the end of the text.
        const QTextBlock next = block.next();
        if (next.isValid())
            cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
        else
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        EdfMacro->setTextCursor(cursor);
        // The scroll bar counts displayed lines, so the block's first line number is used here and
        // not macroLine, which would fall short once earlier lines wrap.
        EdfMacro->verticalScrollBar()->setValue(block.firstLineNumber());
        EdfMacro->setFocus();
    }
    FoundAnError = true;
}
