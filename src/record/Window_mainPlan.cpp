// The plan page's five texts, loaded into their areas and written back when they changed.
#include "app/Window_main.h"

#include "controls/TextAreaUndoable.h"
#include "database/DBShared.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerPlanData.h"
#include "database/SqlHelpers.h"
#include "platform/Dialogs.h"

#include <QMutexLocker>
#include <QStackedWidget>
#include <optional>

namespace {

// The areas with the plan fields they show, in the order of the comparison.
struct PlanArea
{
    TextAreaUndoable* area;
    QString MerPlanData::*field;
};

QList<PlanArea> planAreas(Window_main& w)
{
    const Window_main::PlanControls& plan = w.PlanPage();
    return {{plan.EditField3, &MerPlanData::Triggers},
            {plan.EditField4, &MerPlanData::Symptoms},
            {plan.EditField5, &MerPlanData::StayWell},
            {plan.EditField6, &MerPlanData::Signs},
            {plan.EditField7, &MerPlanData::GettingHelp}};
}

// Loads the stored plan into the database object's plan. A diary that cannot be opened, or that
// refused the plan's query, is not shown here: it is noted in `unopened`, for the caller to tell in
// its own words.
bool loadPlan(MerDatabase* db, std::optional<SqlHelpers::Failure>& unopened)
{
    SqlHelpers::Failure failure;
    QMutexLocker lock(&db->accessMutex());
    const bool loaded = DBShared::LoadObject(db, db->Plan.get(), QString(), true, {.quiet = true, .failure = &failure});
    if (!loaded && !failure.message.isEmpty())
        unopened = failure;
    return loaded;
}

// Why the plan could not be read, in plain words, and what helps; the database's message with the
// place as the detail.
QString unreadPlan(const SqlHelpers::Failure& failure, const QString& place)
{
    return SqlHelpers::Explanation(failure.code, SqlHelpers::MessageAt(failure, place));
}

QStringList planTexts(const QList<PlanArea>& areas)
{
    QStringList texts;
    for (const PlanArea& p : areas)
        texts << p.area->toPlainText();
    return texts;
}

} // namespace

void Window_main::PlanStrLoad()
{
    // A page not built yet loads the plan when it is.
    if (!m_planBuilt)
        return;
    const QList<PlanArea> areas = planAreas(*this);
    for (const PlanArea& p : areas) {
        p.area->TextSetByCode = true;
        p.area->setText(QString());
        p.area->TextSetByCode = false;
    }
    for (const PlanArea& p : areas)
        p.area->TextSetByCode = true;
    MerDatabase* db = GlobalFunctions::db.get();
    if (db) {
        const QString failed = QStringLiteral("Failed to load data for plan.");
        std::optional<SqlHelpers::Failure> unopened;
        PlanLoadFailed = !loadPlan(db, unopened);
        if (PlanLoadFailed) {
            if (unopened)
                SqlHelpers::ShowUnopened(failed, unreadPlan(*unopened, QStringLiteral("Window_main.PlanStrLoad")));
            else
                Dialogs::message(failed);
        }
        for (const PlanArea& p : areas)
            p.area->setText(db->Plan.get()->*p.field);
    }
    // Areas that do not hold the stored plan take no edit, so none can be stored over it.
    for (const PlanArea& p : areas) {
        p.area->TextSetByCode = false;
        p.area->ResetHistory();
        p.area->setReadOnly(PlanLoadFailed);
    }
    if (!PlanLoadFailed)
        m_planKnown = planTexts(areas);
}

bool Window_main::PlanStrSave()
{
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db)
        return false;
    // A page never built holds no edit, nor does one whose plan could not be read.
    if (!m_planBuilt || PlanLoadFailed)
        return true;
    const QList<PlanArea> areas = planAreas(*this);
    std::optional<SqlHelpers::Failure> unopened;
    if (loadPlan(db, unopened)) {
        // Letter case counts: an edit that only changes it is an edit.
        bool same = true;
        for (const PlanArea& p : areas)
            same = same && db->Plan.get()->*p.field == p.area->toPlainText();
        if (same) {
            m_planKnown = planTexts(areas);
            return true;
        }
    } else if (unopened) {
        // Nothing typed since the plan was read or stored: nothing is lost, and nothing is stored
        // over a plan that could not be read to compare.
        if (planTexts(areas) == m_planKnown)
            return true;
        // The plan cannot be stored either: told as a refused write, and the areas keep the texts.
        SqlHelpers::ShowUnopenedWrite(*unopened, QStringLiteral("Failed to save plan."),
                                      SqlHelpers::MessageAt(*unopened, QStringLiteral("Window_main.PlanStrSave")),
                                      QStringLiteral("Your plan was not saved"));
        return false;
    }
    if (!GlobalFunctions::BackupBeforeWrite())
        return false;
    for (const PlanArea& p : areas)
        db->Plan.get()->*p.field = p.area->toPlainText();
    bool saved = false;
    {
        QMutexLocker lock(&db->accessMutex());
        saved = DBShared::SaveObject(db, db->Plan.get(), QString(), true, true);
    }
    if (!saved) {
        Dialogs::message(QStringLiteral("Failed to save plan."));
        return false;
    }
    m_planKnown = planTexts(areas);
    db->SaveTimeModification();
    return true;
}

void Window_main::SavePlanOnLeave()
{
    // A plan that cannot be stored has been told, and stays in its areas for the next save.
    if (MerPanel->currentIndex() == 4)
        PlanStrSave();
}
