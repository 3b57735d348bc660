/*
 * Lets the user put the modules in order and stores the result as module_order in modtable. The
 * constructor builds the controls and fills the list once through Event_Open. From then on the
 * list widget itself holds the order: dragging and the move buttons change its rows, and Names
 * reads them back for the save. ShowDialog returns m_saved, which OKButtonClick sets from the
 * commit and reject clears.
 */
#include "modules/ModReorderDialog.h"

#include "modules/ModData.h"
#include "modules/ModRowList.h"
#include "modules/ModShared.h"
#include "platform/SqlDatabase.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItem>

ModReorderDialog::ModReorderDialog(QWidget* editor) : ModSheetDialog(editor)
{
    setObjectName(QStringLiteral("ModReorderDialog"));
    setWindowTitle(QStringLiteral("Reorder Modules"));
    // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent finds
    // the controls made below.
    resize(413, 405);
    setMinimumSize(64, 64);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    SttMessage =
        control<QLabel>(this, "SttMessage", QStringLiteral("Drag up and down to reorder modules"), {20, 14, 373, 20});
    ModulesList = new ModRowList({QStringLiteral("Modules")}, 20, this);
    ModulesList->setObjectName(QStringLiteral("ModulesList"));
    ModulesList->setGeometry(20, 40, 271, 313);
    ModulesList->ShareWidth(100);
    PbnMoveUp = pushButton(this, "PbnMoveUp", QStringLiteral("Move Up"), {303, 40, 90, 20});
    PbnMoveDown = pushButton(this, "PbnMoveDown", QStringLiteral("Move Down"), {303, 72, 90, 20});
    OKButton = pushButton(this, "OKButton", QStringLiteral("Save"), {201, 365, 90, 20});
    CancelButton = pushButton(this, "CancelButton", QStringLiteral("Cancel"), {303, 365, 90, 20});
    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, ModulesList);
    setTabOrder(ModulesList, PbnMoveUp);
    setTabOrder(PbnMoveUp, PbnMoveDown);

    connect(PbnMoveUp, &QPushButton::clicked, this, &ModReorderDialog::MoveUp);
    connect(PbnMoveDown, &QPushButton::clicked, this, &ModReorderDialog::MoveDown);
    Event_Open();
}

void ModReorderDialog::Event_Open()
{
    setUpButtons(OKButton, CancelButton, QStringLiteral("Cancel"), QStringLiteral("Save"), true);
    // A list that could not be read is told; with nothing listed, Save stores nothing.
    const SqlHelpers::ReadAnswer<QStringList> names = ModData::ListAllModules();
    if (names.failed())
        SqlHelpers::ShowUnread(names.failure(), QStringLiteral("ModData.ListAllModules"),
                               QStringLiteral("The list of your modules could not be read"));
    for (const QString& name : names.ok() ? names.value() : QStringList()) {
        auto* item = new QTreeWidgetItem({name});
        // Without ItemIsDropEnabled a dragged module can land between rows but not inside another
        // one, so the list stays flat, and Names reads top-level rows alone.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        ModulesList->addTopLevelItem(item);
    }
}

QStringList ModReorderDialog::Names() const
{
    QStringList names;
    for (int r = 0; r < ModulesList->topLevelItemCount(); ++r)
        names << ModulesList->topLevelItem(r)->text(0);
    return names;
}

// The list takes what the dialog grows by; the buttons keep their distance to the edges they
// are anchored to.
void ModReorderDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // 413 by 405 is the size set in the constructor, so dw and dh are negative in a smaller
    // window. At the minimum of 64 by 64 they are -349 and -341, and qMax stops the list's size at
    // 0.
    const int dw = width() - 413;
    const int dh = height() - 405;
    ModulesList->setGeometry(20, 40, qMax(0, 271 + dw), qMax(0, 313 + dh));
    PbnMoveUp->move(303, 40 + dh);
    PbnMoveDown->move(303, 72 + dh);
    OKButton->move(201 + dw, 365 + dh);
    CancelButton->move(303 + dw, 365 + dh);
}

void ModReorderDialog::MoveUp()
{
    moveSelected(-1);
}

void ModReorderDialog::MoveDown()
{
    moveSelected(1);
}

void ModReorderDialog::moveSelected(int by)
{
    const int row = ModulesList->SelectedRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= ModulesList->topLevelItemCount())
        return;
    // With rows A, B, C and A moved down, to is 1: taking A leaves B, C, and inserting at 1 gives
    // B, A, C, so to needs no correction for the row taken out.
    QTreeWidgetItem* item = ModulesList->takeTopLevelItem(row);
    ModulesList->insertTopLevelItem(to, item);
    ModulesList->setCurrentItem(item);
    item->setSelected(true);
}

bool ModReorderDialog::confirmed()
{
    // OKButtonClick answers true when the save did not go through, so its result is turned round.
    // An empty list has nothing to store and counts as confirmed.
    return !OKButtonClick();
}

void ModReorderDialog::reject()
{
    m_saved = false;
    QDialog::reject();
}

bool ModReorderDialog::OKButtonClick()
{
    const QStringList names = Names();
    if (names.isEmpty())
        return false;
    if (!ModShared::BackupFirst())
        return true;
    const QString place = QStringLiteral("ModReorderDialog.OKButtonClick");
    const ModShared::Outcome outcome = ModShared::Transaction(place, [&names](SqlDatabase& db) {
        // Positions count from 0, so three names get 0, 1 and 2. The first failed UPDATE ends the
        // loop with false, which keeps a half-written order from being committed.
        for (int order = 0; order < names.size(); ++order)
            if (!db.SQLExecute(QStringLiteral("UPDATE modtable SET module_order = ? WHERE module_name = ?"),
                               {order, names.at(order)}))
                return false;
        return true;
    });
    ModShared::ShowFailure(outcome, place);
    m_saved = outcome.committed;
    return !outcome.committed;
}

bool ModReorderDialog::ShowDialog()
{
    showModally(this);
    hide();
    return m_saved;
}
