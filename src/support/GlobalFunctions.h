#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <memory>

#include "platform/Date.h"

class QWidget;

// Program-wide functions and state of the diary program. The database functions and
// properties of the same module live in database/GlobalFunctionsDB.h, the calendar date
// picking in controls/GlobalFunctionsCalendar.h.
namespace GlobalFunctions {

// The module switch: whether the user-module feature is on. The application's start-up turns
// it off first of all.
extern bool TurnOnModule;
// True while the pop-up help window is showing.
extern bool IsHelpWindowShowed;

// Grey tables of the self-drawn title bands, filled once by LoadMacColors.
extern QList<QColor> BorderLeftRightColors; // 24 rows: the left-most and right-most pixel
extern QList<QColor> BorderMiddleColors;    // 24 rows: the pixels between them
extern QList<QColor> SeparatorColors;       // end pixels, then the pixels between them
extern QList<QColor> MacTitleFontColors;    // the caption's shadow, then its text colour

// The support folder, ~/.local/share/Merrowin (the generic data location + "/Merrowin"),
// created when missing, and kept readable by the user only (0700). Worked out afresh on every
// call. When it cannot be created the user is told once (per folder path) and the path is
// returned all the same, so that the caller's own reads and writes fail and are reported there;
// nothing is ever written beside the program.
QString SupportFolder();

// The day's SQL date text 'YYYY-MM-DD', in the date's own time zone.
QString SQLDateStr(const Date& day);

// Makes the target stand for the source's moment. A target with an offset of its own keeps
// that offset and takes the source's total seconds (its wall clock). The pointer form gives an
// empty target a new date (now) first and otherwise changes the shared object in place, so
// every holder of it sees the new moment.
void DateCopy(Date& target, const Date& source);
void DateCopy(std::shared_ptr<Date>& target, const Date& source);

// Asks a question with two buttons and waits for the answer: true for the action caption's
// button. With a parent the question is a sheet on it, else application-modal. While it is a
// sheet on the loaded main window AppShared::ActiveChangeException is true. When nobody is there
// to answer (Dialogs), the action button is taken when `actionEndsTheRun`, else the other. Escape
// presses the other button, the answer that does nothing; Return presses the action button, unless
// `keepByDefault`: then it presses the other too, for a question whose action throws away what the
// user has.
bool ShowMsgYesNoDialog(const QString& message, const QString& explanation, const QString& title, QWidget* parent,
                        const QString& actionCaption, const QString& alternateCaption, bool actionEndsTheRun = false,
                        bool keepByDefault = false);

// Appends the grey levels to the four colour tables; called once at start-up.
void LoadMacColors();

// A progress hook for long upgrades; does nothing.
void ProgressWheelRefreshWin();

} // namespace GlobalFunctions
