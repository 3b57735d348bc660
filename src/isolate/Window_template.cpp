/*
 * Runs the dialog in which the current search criteria are saved under a name and saved templates
 * are listed and removed. The list is a copy of the template table: it is read again after each
 * successful change, and the place of a new template is counted from it. Saving goes from the
 * checks in PbnSave_Action to WriteTemplate, which replaces the criteria rows and the template row
 * in one transaction. Removing goes through DeleteInOneTransaction. Both make a backup first, hold
 * the database lock while they write, and report a failed write only after releasing it.
 */
#include "isolate/Window_template.h"

#include "app/Window_main.h"
#include "controls/ActiveWindowTracking.h"
#include "controls/SubToolbar.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/ReadAnswer.h"
#include "database/SqlHelpers.h"
#include "isolate/IsolateShared.h"
#include "isolate/QueryBox.h"
#include "isolate/TemplateRecord.h"
#include "platform/Dialogs.h"
#include "platform/ProposedText.h"
#include "support/KestrinAssert.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMutexLocker>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

namespace {

QPushButton* pushButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    // Push buttons in a dialog are auto-default unless told otherwise, and Return could then press
    // one of them instead of Done.
    b->setAutoDefault(false);
    return b;
}

MerDatabase* database()
{
    return GlobalFunctions::db.get();
}

} // namespace

Window_template::Window_template(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Template"));
    setFixedSize(428, 400);

    SttName = new QLabel(QStringLiteral("Template &Name:"), this);
    SttName->setObjectName(QStringLiteral("SttName"));
    SttName->setGeometry(20, 14, 100, 20);
    EdfName = new QLineEdit(this);
    EdfName->setObjectName(QStringLiteral("EdfName"));
    EdfName->setGeometry(125, 14, 191, 22);
    // The buddy makes the label's shortcut letter move the focus to the name field.
    SttName->setBuddy(EdfName);
    // "untitled template" is selected: a name typed over it replaces it.
    ProposedText::selectOnFocus(EdfName);
    PbnSave = pushButton(this, QStringLiteral("PbnSave"), QStringLiteral("&Save"), QRect(328, 14, 80, 22));
    connect(PbnSave, &QPushButton::clicked, this, &Window_template::PbnSave_Action);

    TplList = new QTreeWidget(this);
    TplList->setObjectName(QStringLiteral("TplList"));
    TplList->setGeometry(20, 54, 388, 292);
    TplList->setColumnCount(2);
    TplList->setHeaderLabels({QStringLiteral("Template Name"), QStringLiteral("Time Added")});
    TplList->setRootIsDecorated(false);
    TplList->setSelectionMode(QAbstractItemView::SingleSelection);
    TplList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TplList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Rows stay in the order in which the database returned them.
    TplList->setSortingEnabled(false);
    TplList->header()->setSectionsMovable(false);
    TplList->header()->setSectionResizeMode(QHeaderView::Fixed);
    // The percentages apply to the width inside the frame. With a frame of 1, 388 leaves 386, and
    // the columns get 231 and 154; whole-number division rounds down, so together they never
    // exceed the room.
    const int inside = TplList->width() - 2 * TplList->frameWidth();
    const QStringList widths = QStringLiteral("60%,40%").split(QLatin1Char(','));
    for (int c = 0; c < widths.size(); ++c)
        TplList->setColumnWidth(c, inside * widths.at(c).chopped(1).toInt() / 100);
    connect(TplList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        // The handler works with row numbers, so the clicked item is translated into its position
        // first.
        TplList_CellClick(TplList->indexOfTopLevelItem(item), column);
    });

    PbnRemove = pushButton(this, QStringLiteral("PbnRemove"), QStringLiteral("&Remove"), QRect(20, 360, 100, 22));
    connect(PbnRemove, &QPushButton::clicked, this, &Window_template::PbnRemove_Action);
    PbnRemoveAll =
        pushButton(this, QStringLiteral("PbnRemoveAll"), QStringLiteral("Remove &All"), QRect(132, 360, 100, 22));
    connect(PbnRemoveAll, &QPushButton::clicked, this, &Window_template::PbnRemoveAll_Action);
    PbnDone = pushButton(this, QStringLiteral("PbnDone"), QStringLiteral("&Done"), QRect(308, 360, 100, 22));
    PbnDone->setDefault(true);
    connect(PbnDone, &QPushButton::clicked, this, &Window_template::PbnDone_Action);

    // Comes last because reading the list also enables or disables the controls made above.
    Event_Open();
}

void Window_template::ShowSheet(QWidget* parent)
{
    Dialogs::execWindow<Window_template>(QStringLiteral("Window_template"), QStringLiteral("Template"), parent);
}

void Window_template::Event_Open()
{
    // The label grows by 20 to end at 140. The name field starts 20 further right and gets 20
    // narrower, so its right edge stays at 316, clear of the Save button.
    SttName->resize(SttName->width() + 20, SttName->height());
    EdfName->setGeometry(EdfName->x() + 20, EdfName->y(), EdfName->width() - 20, EdfName->height());
    EdfName->setText(QStringLiteral("untitled template"));
    UpdateTplListBox();
}

// ---- Activation and keys -------------------------------------------------------------------

void Window_template::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The base class has handled the event by now; follow gets the two handlers for the window
    // gaining and losing activation.
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_template::Event_Activate()
{
    // A sheet counts as the window it is attached to.
    ActiveWindowTracking::activated(Window_main::existing());
}

void Window_template::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(Window_main::existing());
}

void Window_template::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The base dialog would close on Escape, so the key is used up here.
        event->accept(); // no button answers Escape
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- The list ------------------------------------------------------------------------------

void Window_template::UpdateTplListBox()
{
    // Emptied before anything can fail, so that no early return leaves old rows on show.
    TplList->clear();
    MerDatabase* db = database();
    if (!db)
        return;
    // A list that could not be read is locked with what works on it: nothing is removed that
    // the user cannot see, no template gets its place from an unread list, and the failure is
    // told once.
    const auto lockList = [this](bool read) {
        // The same call with true unlocks the controls again once a later read succeeds. Done is
        // not in the list, so the dialog can still be closed.
        for (QWidget* w : QList<QWidget*>{TplList, EdfName, PbnSave, PbnRemove, PbnRemoveAll})
            w->setEnabled(read);
    };
    bool read = false;
    // Rows are collected without a parent and handed to the list in one go after the lock is
    // released; from then on the list owns them.
    QList<QTreeWidgetItem*> rows;
    {
        QMutexLocker lock(&db->accessMutex());
        if (!SqlHelpers::ConnectOrShow(*db, SqlHelpers::At(QStringLiteral("Window_template.UpdateTplListBox")))) {
            lockList(false);
            return;
        }
        if (auto rs = db->SQLSelect(QStringLiteral("SELECT * FROM template"))) {
            for (; !rs->IsEOF(); rs->MoveNext()) {
                auto* row = new QTreeWidgetItem;
                row->setText(0, rs->Field(QStringLiteral("template_name")).StringValue());
                // A date that cannot be read leaves the second column empty, but the template is
                // still listed.
                if (const std::optional<Date> added = rs->Field(QStringLiteral("template_date")).DateValue())
                    row->setText(1, added->ShortDate() + QLatin1Char(' ') + added->ShortTime());
                rows.append(row);
            }
            rs->Close();
            read = true;
        } else {
            // A list that could not be read is no empty one.
            read = false;
            SqlHelpers::ShowUnread({db->ErrorCode(), db->ErrorMessage()},
                                   QStringLiteral("Window_template.UpdateTplListBox"),
                                   QStringLiteral("Your templates could not be read"));
        }
        // Reached after a failed read as well, by which time the error code and message have been
        // used.
        db->Close();
    }
    TplList->addTopLevelItems(rows);
    lockList(read);
}

bool Window_template::TplList_CellClick(int row, int)
{
    // Clicking a template puts its name in the field, so a following Save is a replacement and
    // asks first. A row of -1, for an item that is not at the top level, changes nothing.
    if (row >= 0)
        EdfName->setText(TplList->topLevelItem(row)->text(0));
    return false;
}

int Window_template::OrderFor(const QString& name) const
{
    // The place is the number of templates with another name, because one with the same name is
    // deleted before the new row goes in. With A, B and C listed, a new D gets 3, and saving B
    // again gives 2.
    int order = 0;
    for (int i = 0; i < TplList->topLevelItemCount(); ++i) {
        if (TplList->topLevelItem(i)->text(0) != name)
            ++order;
    }
    return order;
}

// ---- Saving --------------------------------------------------------------------------------

void Window_template::PbnSave_Action()
{
    const QString name = EdfName->text();
    if (name.isEmpty()) {
        Dialogs::message(QStringLiteral("Please select a name for the template first."), QString(), this);
        EdfName->setFocus();
        return;
    }
    Window_main* main = Window_main::existing();
    // The criteria come from the main window. If it or one of its parts is missing, the list is
    // empty and the user gets the same message as for an empty panel.
    const QList<QueryData> list = main && main->QueryList() && main->SubBar
                                      ? main->QueryList()->GetQueryData(main->SubBar->IsolateMatchListIndex())
                                      : QList<QueryData>();
    if (list.isEmpty()) {
        Dialogs::message(
            QStringLiteral("Please set at least one criteria on Isolate panel before creating a search template."),
            QString(), this);
        return;
    }
    MerDatabase* db = database();
    if (!db)
        return;
    // Tells apart the two ways in which the check can fail: the database could not be opened, or
    // it was open and the query failed. Each is reported differently below.
    bool connected = true;
    const SqlHelpers::Exists taken = db->SqlIsExisted(
        QStringLiteral("SELECT template_name FROM template WHERE template_name = ?"), {name}, &connected);
    if (taken.failed() && !connected) {
        // A diary that cannot be opened takes no template: told once, as a refused write.
        const SqlHelpers::Failure& unopened = taken.failure();
        SqlHelpers::ShowUnopenedWrite(unopened,
                                      SqlHelpers::MessageAt(unopened, QStringLiteral("Window_template.SaveTemplate")),
                                      QString(), QStringLiteral("The template was not saved"));
        return;
    }
    if (taken.failed()) {
        // Whether a template has the name is not known: nothing is written, so that none is
        // replaced without the question.
        SqlHelpers::ShowUnread(taken.failure(), QStringLiteral("MerDatabase.SqlIsExisted"),
                               QStringLiteral("The template was not saved"));
        EdfName->setFocus();
        return;
    }
    // The answer is read only here, after both kinds of failure have returned.
    if (taken.value()) {
        // clang-format off
        const bool replace = Dialogs::question(
            QStringLiteral("There is already a template with the same name you inputted. Do you still want to save it with this name?"),
            QStringLiteral("If you click \"Yes\", the old search template will be coverd."),
            QStringLiteral("Template"), this, QStringLiteral("Yes"), QStringLiteral("No"));
        // clang-format on
        if (!replace) {
            EdfName->setFocus();
            return;
        }
    }
    // The wait cursor starts after the last question and is taken away on success and failure
    // alike.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (WriteTemplate(name, list, Date())) {
        // The list is read again before the name is cleared. After a failed write the name stays,
        // so the user can try once more.
        UpdateTplListBox();
        EdfName->clear();
        db->SaveTimeModification();
    }
    QApplication::restoreOverrideCursor();
}

bool Window_template::SaveQueryData(const QList<QueryData>& list)
{
    // Works inside the transaction of WriteTemplate, which has checked the database, taken the
    // lock and connected. The name comes from the field, which must still hold the name whose old
    // rows were just deleted.
    return IsolateShared::WriteQueryItems(*database(), list, EdfName->text(), false);
}

bool Window_template::SaveTemplate(const Date& date)
{
    TemplateRecord record;
    record.Name = EdfName->text();
    record.DateTime = date;
    // Counted from the list on screen, which still shows the state before this save.
    record.Order = OrderFor(record.Name);
    // Without a main window the record keeps its defaults of 0: match all, ascending.
    if (Window_main* main = Window_main::existing(); main && main->SubBar) {
        record.Relation = main->SubBar->IsolateMatchListIndex();
        record.Sort = main->SubBar->IsolateSortListIndex();
    }
    // The row is inserted without a commit. TemplateRecord::InsertTo commits by itself, which
    // would end the transaction before WriteTemplate has finished its steps.
    return database()->InsertRecord(QStringLiteral("template"), record.Row());
}

bool Window_template::WriteTemplate(const QString& name, const QList<QueryData>& list, const Date& date)
{
    MerDatabase* db = database();
    // The backup is made before the lock is taken, and without it nothing is written.
    if (!GlobalFunctions::BackupBeforeWrite())
        return false;
    // Remembers the step that failed, since the message is chosen only after the lock is gone.
    enum class Step { None, Replace, Criteria, Row, Commit } failed = Step::None;
    SqlHelpers::Failure failure;
    {
        QMutexLocker lock(&db->accessMutex());
        if (!SqlHelpers::ConnectOrShow(*db, SqlHelpers::At(QStringLiteral("Window_template.SaveTemplate"))))
            return false;
        // An older template of the name, and any criteria rows left under it, give way.
        if (!db->SQLExecute(QStringLiteral("DELETE FROM templateitem WHERE item_template_name = ?"), {name}) ||
            !db->SQLExecute(QStringLiteral("DELETE FROM template WHERE template_name = ?"), {name}))
            failed = Step::Replace;
        else if (!SaveQueryData(list))
            failed = Step::Criteria;
        else if (!SaveTemplate(date))
            failed = Step::Row;
        else if (!db->Commit())
            failed = Step::Commit;
        // The steps above form one chain that stops at the first failure. The rollback then undoes
        // the earlier ones, so a failed save also brings back the old template that had been
        // deleted.
        if (failed == Step::None)
            db->Close();
        else
            failure = SqlHelpers::RollBack(*db, true);
    }
    const QString notSaved = QStringLiteral("The template was not saved");
    // Outside the block above, so a message waiting for the user does not hold the database lock.
    switch (failed) {
    case Step::None:
        return true;
    case Step::Replace:
        SqlHelpers::ShowWriteError(failure, SqlHelpers::At(QStringLiteral("Window_template.RemoveTemplate")), notSaved);
        break;
    case Step::Criteria:
        SqlHelpers::ShowFailedAssert(failure, QStringLiteral("IsolateShared.SaveQueryItems"),
                                     QStringLiteral("Insert new record"), notSaved);
        break;
    case Step::Row:
        SqlHelpers::ShowFailedAssert(failure, QStringLiteral("Window_template.SaveTemplate"),
                                     QStringLiteral("Insert new record"), notSaved);
        break;
    case Step::Commit:
        SqlHelpers::ShowWriteError(failure, SqlHelpers::At(QStringLiteral("Window_template.SaveTemplate")), notSaved);
        break;
    }
    return false;
}

// ---- Removing ------------------------------------------------------------------------------

bool Window_template::DeleteInOneTransaction(const QStringList& statements, const QVariantList& values,
                                             const QString& place)
{
    MerDatabase* db = database();
    // A missing database or a failed backup ends the removal before anything is touched.
    if (!db || !GlobalFunctions::BackupBeforeWrite())
        return false;
    SqlHelpers::Failure failure;
    {
        QMutexLocker lock(&db->accessMutex());
        if (!SqlHelpers::ConnectOrShow(*db, SqlHelpers::At(place)))
            return false;
        bool ok = true;
        // After the first failure the remaining statements are skipped. All of them get the same
        // values, so they need the same number of placeholders: one each for a single template,
        // none for removing all.
        for (const QString& sql : statements)
            ok = ok && db->SQLExecute(sql, values);
        ok = ok && db->Commit();
        if (ok) {
            db->Close();
            // Leaving from here releases the lock as well, as the locker goes out of scope.
            return true;
        }
        failure = SqlHelpers::RollBack(*db, true);
    }
    SqlHelpers::ShowWriteError(failure, SqlHelpers::At(place));
    return false;
}

void Window_template::RemoveTemplate(const QString& name)
{
    // The criteria rows and the template row go together, so no criteria stay behind under a name
    // that is gone.
    if (!DeleteInOneTransaction({QStringLiteral("DELETE FROM templateitem WHERE item_template_name = ?"),
                                 QStringLiteral("DELETE FROM template WHERE template_name = ?")},
                                {name}, QStringLiteral("Window_template.RemoveTemplate")))
        return;
    // The database exists at this point, because the removal reports success only with one. The
    // modification time is touched only after the commit.
    database()->SaveTimeModification();
    UpdateTplListBox();
}

void Window_template::PbnRemove_Action()
{
    // An empty selection gives a null pointer here, not an error.
    QTreeWidgetItem* selected = TplList->selectedItems().value(0);
    if (!selected) {
        Dialogs::message(QStringLiteral("Please select the template you want to remove first."), QString(), this);
        return;
    }
    // Templates are identified by name, so rows that share the name are removed together.
    RemoveTemplate(selected->text(0));
}

void Window_template::PbnRemoveAll_Action()
{
    // Statements without a condition empty both tables, which also clears criteria rows whose
    // template no longer exists.
    if (!DeleteInOneTransaction({QStringLiteral("DELETE FROM templateitem"), QStringLiteral("DELETE FROM template")},
                                {}, QStringLiteral("Window_template.PbnRemoveAll.Action")))
        return;
    database()->SaveTimeModification();
    UpdateTplListBox();
}

void Window_template::PbnDone_Action()
{
    // Nothing is left to write at this point: saving and removing have already been committed by
    // their own buttons.
    accept();
}
