#include "app/ShowMainWindow.h"

#include "app/QuitWhenShown.h"
#include "app/Window_main.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "platform/Dialogs.h"

#include "security/PasswordShared.h"
#include <QBackingStore>
#include <QDir>
#include <QImage>

#include <optional>

#include <sys/mman.h>
#include <unistd.h>

namespace GlobalFunctions {

namespace {

// A diary folder chosen by the user that cannot be reached is never silently replaced by an
// empty diary: the user decides.
bool databaseFolderReachable()
{
    DatabaseFolder();
    if (UnreachableDatabaseFolder.isEmpty())
        return true;
    Dialogs::MessageBox box;
    box.title = QStringLiteral("Merrowin");
    box.icon = Dialogs::Icon::Caution;
    box.message = QStringLiteral("The folder that holds your diary cannot be found.");
    box.explanation = UnreachableDatabaseFolder +
                      QStringLiteral("\n\nIf it is on a disk that is not connected, connect the disk and open "
                                     "Merrowin again. You can also use the diary in the default folder instead.");
    box.actionCaption = QStringLiteral("Quit");
    box.alternateCaption = QStringLiteral("Use Default Folder");
    // Quitting leaves the folder chosen as it is.
    box.escapeButton = Dialogs::Button::Action;
    box.endingAnswer = Dialogs::Button::Action;
    if (Dialogs::showMessageBox(box) != Dialogs::Button::Alternate)
        return false;
    ForgetUserDatabaseFolder();
    return true;
}

// Tells the user once, in words, why the diary cannot be opened; true when they want to try
// again (a diary held by another program, a read that may go through next time), false to quit.
bool tryAgainAfter(const MerDatabase& database)
{
    const auto [message, explanation] =
        database.ProblemText(QDir(BackupFolder(GetBackPath())).filePath(DBBackFileName()));
    Dialogs::MessageBox box;
    box.title = QStringLiteral("Merrowin");
    box.icon = Dialogs::Icon::Stop;
    box.message = message;
    box.explanation = explanation;
    if (!database.ProblemMayPass()) {
        box.actionCaption = QStringLiteral("Quit");
        Dialogs::showMessageBox(box);
        return false;
    }
    box.actionCaption = QStringLiteral("Try Again");
    box.alternateCaption = QStringLiteral("Quit");
    box.escapeButton = Dialogs::Button::Alternate;
    return Dialogs::showMessageBox(box) == Dialogs::Button::Action;
}

// Makes the shown window's back buffer at the size its first paint gives it, with all its pages
// present at once: that paint would otherwise fault them in one at a time (about 600 for the main
// window, a few milliseconds where faults are slow, as in virtual machines).
void prepareBackBuffer(QWidget* window)
{
    QBackingStore* store = window->backingStore();
    if (!store)
        return;
    store->resize(window->size());
#ifdef MADV_POPULATE_WRITE
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    if (!image || image->isNull())
        return;
    const auto page = quintptr(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<quintptr>(image->constBits());
    const auto begin = first & ~(page - 1);
    // The contents stay as they are; a kernel that does not know the request refuses it.
    ::madvise(reinterpret_cast<void*>(begin), first + quintptr(image->sizeInBytes()) - begin, MADV_POPULATE_WRITE);
#endif
}

} // namespace

bool ShowMainWindow()
{
    if (!databaseFolderReachable())
        return false;

    // No main window over a diary the program cannot use: a damaged, locked, read-only or
    // unconverted file ends the start after one message.
    auto database = std::make_unique<MerDatabase>();
    while (!database->Opened()) {
        if (!tryAgainAfter(*database))
            return false;
        database = std::make_unique<MerDatabase>();
    }
    // The check of the whole file, begun ahead, goes on while the window is made (which reads the
    // diary and writes nothing before the check has passed); no window shows over a file that
    // failed it. A protected diary waits for it before its password is asked for.
    const bool locked = PasswordShared::HasPassword();
    if (locked && !database->FinishFileCheck()) {
        tryAgainAfter(*database);
        return false;
    }
    db = std::move(database);
    if (db->Setting->DatabaseVersion >= 4.0f)
        Dialogs::message(QStringLiteral(
            "The version of your database file is too high. Please update this software to avoid data lost."));
    DBBackFilePath = GetBackPath();

    // A protected diary opens only with its password; a refused prompt ends the run.
    if (locked && !PasswordShared::InputPassword())
        return false;

    // What the window reads as it is made and shown goes through one connection.
    std::optional<SqlDatabase::KeepOpen> oneConnection(std::in_place, *db);
    std::unique_ptr<Window_main> window;
    QStringList heldBack;
    {
        // The window's messages wait for the check: over a damaged file only the damage is told.
        Dialogs::Collector collected;
        window = std::make_unique<Window_main>();
        heldBack = collected.takeTexts();
    }
    if (!db->FinishFileCheck()) {
        window.reset();
        oneConnection.reset();
        tryAgainAfter(*db);
        db.reset();
        return false;
    }
    Dialogs::showKept(heldBack);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    prepareBackBuffer(window.get());
    oneConnection.reset();
    QuitWhenShown::arm(window.get());
    window.release(); // it deletes itself when it closes
    return true;
}

} // namespace GlobalFunctions
