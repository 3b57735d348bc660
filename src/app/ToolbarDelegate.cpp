/*
 * Fills the main toolbar, lays it out again for each mode and turns a clicked action into a
 * signal. Bar has to be set first; Initialize then drops the placeholder, creates the actions and
 * calls setMode(0). Later setMode calls keep the first five actions and rebuild what follows, so
 * the code relies on the order of actions in the bar. Action finds the signal by comparing
 * pointers with the itm fields, not by caption.
 */
#include "app/ToolbarDelegate.h"

#include "app/Pictures.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "support/KestrinAssert.h"

#include <QAction>
#include <QPainter>
#include <QSizePolicy>
#include <QToolBar>
#include <QWidget>

ToolbarDelegate::ToolbarDelegate(QObject* parent) : QObject(parent) {}

// The action is a child of this object, not of the bar, so taking it off the bar in setMode does
// not delete it and it can be added again.
QAction* ToolbarDelegate::button(const QString& caption, const QString& icon, bool toggle)
{
    auto* item = new QAction(caption, this);
    item->setObjectName(caption);
    if (!icon.isEmpty())
        item->setIcon(QIcon(Pictures::get(icon)));
    item->setCheckable(toggle);
    return item;
}

void ToolbarDelegate::Initialize()
{
    // The placeholder has to go before setMode runs, because setMode takes the first five
    // positions of the bar for the fixed buttons.
    if (Bar && !Bar->actions().isEmpty())
        Bar->removeAction(Bar->actions().first());
    InitButtons();
    setMode(0);
}

void ToolbarDelegate::InitButtons()
{
    itmRecord = button(QStringLiteral("Record"), QStringLiteral("dataicon"), true);
    itmIsolate = button(QStringLiteral("Isolate"), QStringLiteral("isolateicon"), true);
    itmPlan = button(QStringLiteral("Plan"), QStringLiteral("planicon"), true);
    itmCharts = button(QStringLiteral("Charts"), QStringLiteral("chartsicon"), false);
    itmReport = button(QStringLiteral("Report"), QStringLiteral("reporticon"), true);
    itmClear = button(QStringLiteral("Clear"), QStringLiteral("clearicon"), false);
    itmFill = button(QStringLiteral("Fill"), QStringLiteral("repeaticon"), false);
    itmPrint = button(QStringLiteral("Print"), QStringLiteral("printicon"), false);
    itmPDF = button(QStringLiteral("PDF"), QStringLiteral("pdficon"), false);
    itmHelp = button(QStringLiteral("Help"), QStringLiteral("helpicon"), false);
    itmSync = button(QStringLiteral("Sync"), QStringLiteral("syncicon"), false);
    // Created without an icon, since the picture depends on the unread count. setAdsNumber needs
    // the action to exist, so it is called after this line; without a database or settings the
    // plain icon is set and the count stays as it was.
    itmResearch = button(QStringLiteral("Research"), QString(), false);
    if (GlobalFunctions::db && GlobalFunctions::db->Setting)
        setAdsNumber(GlobalFunctions::db->Setting->AdsCount);
    else
        itmResearch->setIcon(QIcon(Pictures::get(QStringLiteral("researchicon"))));
}

QAction* ToolbarDelegate::addSeparator()
{
    // Remembered in m_spacers so that setMode can tell what it must delete from the buttons it
    // only takes off.
    QAction* sep = Bar->addSeparator();
    m_spacers.append(sep);
    return sep;
}

QAction* ToolbarDelegate::addFlexibleSpace()
{
    auto* space = new QWidget;
    space->setObjectName(QStringLiteral("FlexibleSpace"));
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QAction* item = Bar->addWidget(space);
    m_spacers.append(item);
    return item;
}

// A null Bar leaves only the mode stored. A value outside 0 to 3 changes no pushed button and gets
// no page buttons, just the common right-hand group.
void ToolbarDelegate::setMode(int v)
{
    mMode = v;
    if (!Bar)
        return;
    QList<QAction*> items = Bar->actions();
    // A laid-out bar holds at least nine actions (five fixed, the space and three on the right),
    // so fewer than six means that the fixed ones are still to be added.
    if (items.size() < 6) {
        for (QAction* item : {itmRecord, itmCharts, itmReport, itmIsolate, itmPlan})
            Bar->addAction(item);
    } else {
        // Runs from the end so that removals go from right to left and stop at index 5, the first
        // position after the fixed buttons.
        for (qsizetype i = items.size() - 1; i >= 5; --i) {
            QAction* item = items.at(i);
            Bar->removeAction(item);
            if (m_spacers.removeOne(item))
                item->deleteLater(); // a flexible space deletes its widget with it
        }
    }
    const QList<QAction*> toggles{itmRecord, itmReport, itmIsolate, itmPlan};
    // A click on a checkable action flips its state, so pressing the current page's button would
    // release it; setting all four restores exactly one pushed. setChecked does not emit
    // triggered, so this does not count as a click.
    if (v >= 0 && v <= 3) {
        const QAction* pushed = v == 0 ? itmRecord : v == 1 ? itmReport : v == 2 ? itmIsolate : itmPlan;
        for (QAction* t : toggles)
            t->setChecked(t == pushed);
    }
    if (v == 0) {
        addSeparator();
        Bar->addAction(itmClear);
        Bar->addAction(itmFill);
    } else if (v == 1 || v == 3) {
        addSeparator();
        Bar->addAction(itmPrint);
        Bar->addAction(itmPDF);
    }
    addFlexibleSpace();
    Bar->addAction(itmResearch);
    Bar->addAction(itmSync);
    Bar->addAction(itmHelp);
}

QPixmap ToolbarDelegate::BadgedIcon(int n)
{
    const QPixmap base = Pictures::get(QStringLiteral("researchicon"));
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.drawPixmap(0, 0, base);
    QString text = QString::number(n);
    // The text position is the left end of the baseline, not a top corner. So 7 uses the single
    // badge with text at (14, 27), 42 the wider badge with text at (10, 27), and 120 becomes "99+"
    // in 10-pixel type at (8, 26).
    QPoint badgeAt(9, 15), textAt(14, 27);
    QString badge = QStringLiteral("AdsNumSin");
    int size = 12;
    if (n >= 100) {
        badge = QStringLiteral("AdsNumDbl");
        badgeAt = {6, 15};
        text = QStringLiteral("99+");
        textAt = {8, 26};
        size = 10;
    } else if (n >= 10) {
        badge = QStringLiteral("AdsNumDbl");
        badgeAt = {6, 15};
        textAt = {10, 27};
    }
    p.drawPixmap(badgeAt, Pictures::get(badge));
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(size);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255));
    p.drawText(textAt, text);
    return icon;
}

void ToolbarDelegate::setAdsNumber(int n)
{
    // Before InitButtons the number is dropped, not kept for later.
    if (!itmResearch)
        return;
    mAdsNumber = n;
    // Zero brings back the plain icon; AdsIconBadged keeps the last badge drawn.
    if (n == 0) {
        itmResearch->setIcon(QIcon(Pictures::get(QStringLiteral("researchicon"))));
        return;
    }
    AdsIconBadged = BadgedIcon(n);
    itmResearch->setIcon(QIcon(AdsIconBadged));
}

void ToolbarDelegate::Action(QAction* item)
{
    // A missing bar is only reported, as the signals below do not use it; a null item ends the
    // method. An action that is none of the twelve emits nothing.
    if (!Bar)
        KestrinAssert::LogAndAssert(false, QStringLiteral("ToolbarDelegate.Action"), QString(),
                                    QStringLiteral("Bar=Nil"), false);
    if (!item) {
        KestrinAssert::LogAndAssert(false, QStringLiteral("ToolbarDelegate.Action"), QString(),
                                    QStringLiteral("itm Not IsA ToolButton"), false);
        return;
    }
    if (item == itmRecord)
        Q_EMIT GoRecord();
    else if (item == itmIsolate)
        Q_EMIT GoIsolate();
    else if (item == itmPlan)
        Q_EMIT GoPlan();
    else if (item == itmCharts)
        Q_EMIT ShowCharts();
    else if (item == itmReport)
        Q_EMIT ShowReport();
    else if (item == itmClear)
        Q_EMIT ExecClear();
    else if (item == itmFill)
        Q_EMIT ExecFill();
    else if (item == itmPrint)
        Q_EMIT ExecPrint();
    else if (item == itmPDF)
        Q_EMIT ExecPDF();
    else if (item == itmHelp)
        Q_EMIT ExecHelp();
    else if (item == itmSync)
        Q_EMIT ShowSync();
    else if (item == itmResearch)
        Q_EMIT ShowAds();
}
