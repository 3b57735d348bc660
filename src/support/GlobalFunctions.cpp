/*
 * Provides helpers used across the program: it creates the support folder, copies dates, asks
 * yes-or-no questions and fills lists of grey shades. SupportFolder returns its path even when the
 * folder cannot be made, so callers must expect later writes there to fail. The colour lists stay
 * empty until LoadMacColors runs.
 */
#include "support/GlobalFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStandardPaths>

#include "platform/Dialogs.h"
#include "platform/PrivateFiles.h"
#include "support/AppShared.h"
#include "support/KestrinShared.h"

namespace GlobalFunctions {

bool TurnOnModule = true;
bool IsHelpWindowShowed = false;

QList<QColor> BorderLeftRightColors;
QList<QColor> BorderMiddleColors;
QList<QColor> SeparatorColors;
QList<QColor> MacTitleFontColors;

namespace {

QMutex g_warnMutex;
QSet<QString> g_warnedFolders;

// True the first time a folder is named, so the user hears of each failing folder once.
bool firstWarningFor(const QString& path)
{
    // One lock covers both the lookup and the insertion, so two threads cannot both be first. It
    // is released on return, before the caller shows its dialog.
    QMutexLocker lock(&g_warnMutex);
    if (g_warnedFolders.contains(path))
        return false;
    g_warnedFolders.insert(path);
    return true;
}

} // namespace

QString SupportFolder()
{
    const QString path = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                         QStringLiteral("/Merrowin"));
    // Private: it holds the diary, its settings and the program's working files.
    PrivateFiles::makeFolder(path);
    // Tests the folder itself, so one that already existed counts as success.
    if (QFileInfo(path).isDir())
        return path;
    if (firstWarningFor(path))
        Dialogs::message(QStringLiteral("Merrowin could not create its support folder:"),
                         QDir::toNativeSeparators(path) +
                             QStringLiteral("\n\nYour diary and settings cannot be saved until this folder can be "
                                            "created."),
                         nullptr, Dialogs::Icon::Stop);
    return path;
}

QString SQLDateStr(const Date& day)
{
    return day.SQLDate();
}

void DateCopy(Date& target, const Date& source)
{
    if (target.FollowsLocalZone() && source.FollowsLocalZone())
        target = source; // the very moment, even in the hour that autumn repeats
    else
        target.setTotalSeconds(source.TotalSeconds());
}

void DateCopy(std::shared_ptr<Date>& target, const Date& source)
{
    // An existing Date is changed in place, so everyone who shares the pointer sees the new value.
    // Only an empty pointer gets a new object.
    if (!target)
        target = std::make_shared<Date>();
    DateCopy(*target, source);
}

bool ShowMsgYesNoDialog(const QString& message, const QString& explanation, const QString& title, QWidget* parent,
                        const QString& actionCaption, const QString& alternateCaption, bool actionEndsTheRun,
                        bool keepByDefault)
{
    Dialogs::MessageBox box;
    box.icon = Dialogs::Icon::Question;
    box.message = message;
    box.explanation = explanation;
    box.title = title;
    box.actionCaption = actionCaption;
    box.alternateCaption = alternateCaption;
    box.parent = parent;
    // Escape counts as the alternate answer, so it makes the function return false.
    box.escapeButton = Dialogs::Button::Alternate;
    if (actionEndsTheRun)
        box.endingAnswer = Dialogs::Button::Action;
    if (keepByDefault)
        box.defaultButton = 1;
    // Set before the box is shown, because showMessageBox returns only with the answer. The null
    // test matters: without it, a missing parent would equal a main window pointer that is empty.
    AppShared::ActiveChangeException =
        AppShared::MainWindowLoaded && parent != nullptr && parent == AppShared::MainWindow.data();
    const Dialogs::Button chosen = Dialogs::showMessageBox(box);
    AppShared::ActiveChangeException = false;
    return chosen == Dialogs::Button::Action;
}

void LoadMacColors()
{
    // Filling twice must not leave a second copy of every value behind.
    BorderLeftRightColors.clear();
    BorderMiddleColors.clear();
    SeparatorColors.clear();
    MacTitleFontColors.clear();
    // Gives 24 shades, from 209 down to 186.
    for (int i = 0; i < 24; ++i)
        BorderLeftRightColors.append(KestrinShared::GreyColor(209 - i));
    // Also 24 shades, as many as in BorderLeftRightColors, but the steps are uneven and some
    // values repeat, so they are listed instead of computed.
    static const int middle[] = {244, 231, 230, 229, 228, 228, 226, 225, 224, 223, 222, 221,
                                 221, 220, 219, 218, 217, 216, 215, 214, 212, 210, 209, 209};
    for (int g : middle)
        BorderMiddleColors.append(KestrinShared::GreyColor(g));
    SeparatorColors.append(KestrinShared::GreyColor(199));
    SeparatorColors.append(KestrinShared::GreyColor(202));
    MacTitleFontColors.append(KestrinShared::GreyColor(238));
    MacTitleFontColors.append(KestrinShared::GreyColor(129));
}

void ProgressWheelRefreshWin() {}

} // namespace GlobalFunctions
