/*
 * Shows three checkable buttons of which one is meant to look pressed, and reports a click on a
 * released one as a request. The click itself never changes the pressed look: each handler first
 * undoes Qt's toggle through keepPressedState, and the look changes when the owner calls
 * ButtonPress.
 */
#include "controls/RecordSwitchContolsWin.h"

#include <QToolButton>

#include "controls/SubBarPictures.h"
#include "controls/SubToolbar.h"

namespace {

QToolButton* switchButton(QWidget* parent, const QString& caption, const QString& picture, const QRect& geometry)
{
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setIcon(QIcon(SubBarPictures::Picture(picture)));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Checkable gives the pressed look, but it also makes Qt toggle the button before clicked
    // arrives, which the handlers have to undo.
    b->setCheckable(true);
    b->setFont(SubToolbar::BarFont(10));
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(geometry);
    return b;
}

} // namespace

RecordSwitchContolsWin::RecordSwitchContolsWin(QWidget* parent) : QWidget(parent)
{
    resize(215, 30);
    BbnCoreData =
        switchButton(this, QStringLiteral("Main Entries"), QStringLiteral("coredata_sub"), QRect(4, 2, 100, 26));
    // Its top at y 42 lies below the bar's 30 pixels, so it is clipped out of sight at this size.
    BbnModules = switchButton(this, QStringLiteral("Modules"), QStringLiteral("modules_sub"), QRect(104, 42, 100, 26));
    BbnNotes = switchButton(this, QStringLiteral("Notes"), QStringLiteral("pen_sub"), QRect(104, 2, 100, 26));

    connect(BbnCoreData, &QToolButton::clicked, this, &RecordSwitchContolsWin::BbnCoreData_Action);
    connect(BbnModules, &QToolButton::clicked, this, &RecordSwitchContolsWin::BbnModules_Action);
    connect(BbnNotes, &QToolButton::clicked, this, &RecordSwitchContolsWin::BbnNotes_Action);
}

void RecordSwitchContolsWin::ButtonPress(qint32 index)
{
    if (index < 0 || index > 2)
        return;
    // setChecked does not raise clicked, so switching the look from code sends no Show signal.
    BbnCoreData->setChecked(index == 0);
    BbnModules->setChecked(index == 1);
    BbnNotes->setChecked(index == 2);
}

bool RecordSwitchContolsWin::keepPressedState(QToolButton* button)
{
    // The click has already toggled the button: put it back and report what it was.
    const bool wasPressed = !button->isChecked();
    // A released button arrives here checked: wasPressed is false, it is released again and the
    // caller raises its signal. A pressed one arrives unchecked, is pressed again and stays
    // silent.
    button->setChecked(wasPressed);
    return wasPressed;
}

void RecordSwitchContolsWin::BbnCoreData_Action()
{
    if (!keepPressedState(BbnCoreData))
        Q_EMIT ShowCoreData();
}

void RecordSwitchContolsWin::BbnModules_Action()
{
    if (!keepPressedState(BbnModules))
        Q_EMIT ShowModules();
}

void RecordSwitchContolsWin::BbnNotes_Action()
{
    if (!keepPressedState(BbnNotes))
        Q_EMIT ShowNotes();
}
