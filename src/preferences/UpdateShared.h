#pragma once

#include <QByteArray>
#include <QString>

// The software update: the update list on the update server, the automatic and the manual
// check, and what the update dialog, the download and the installation share. The values live
// for the run and are never saved.
//
// The update list is "/software/update_mac.txt" on the update server, fetched over HTTPS: lines
// of a four-letter key, one separator character and a value. VERS names the newest version (three
// numbers), ADDR the address of its package (HTTPS, on the update server), HASH the package's
// SHA-256 in hexadecimal, and every DESC line is a line of its description. A list that lacks
// one of the first three, or whose values are not of those forms, is refused.
namespace UpdateShared {

extern QString LastVersion;     // VERS
extern QString DownloadAddress; // ADDR
extern QString PackageDigest;   // HASH, 64 lower-case hexadecimal digits
extern QString NewVersionDesc;  // the DESC lines, each followed by a line end
// Why the last fetch gave false, in the user's words; empty after a fetch that gave true.
extern QString LastProblem;
// The last fetch gave false because the update list that arrived could not be used (larger than
// any update list, or a version or package of the wrong form), not because none arrived.
extern bool LastListUnusable;
// The automatic check opened the update dialog, which has not closed yet.
extern bool CheckedOnStartup;
// A download started from the update dialog is under way.
extern bool IsDownloadNew;
// The downloaded package (set by the download window).
extern QString DownloadFile;
extern QString DownloadFilePath;
// The installation is closing the main window in order to install.
extern bool NotImdQuit;

// The update server's base address: the support-folder file "UpdateServer" when it names one,
// else $MERROWIN_UPDATE_SERVER, else the maker's server.
QString ServerAddress();
// The address of the update list on the update server.
QString UpdateListAddress();

struct UpdateList
{
    QString version;
    QString address;
    QString digest;
    QString description;
};
// Reads the text of an update list from the server at `server`. False, with the reason in
// `problem`, when the list is refused; `unusable` tells a list that names a version and a package
// of the wrong form from one that names none. `list` is filled only when it is accepted.
bool ParseUpdateList(const QByteArray& body, const QString& server, UpdateList& list, QString* problem,
                     bool* unusable = nullptr);
// Fetches the update list into the values above; true when it was read and accepted. With
// `yield` the wait lets the program's events run.
bool GetNewVersionInfo(bool yield);
// True when LastVersion is newer than the running program.
bool IsNewBuild();
// True when `listed` is newer than `own`: three numbers compared in turn.
bool IsNewer(const QString& listed, const QString& own);
// True when LastVersion is among the skipped versions ("SkippedVersions").
bool IsSkipped();
// Appends LastVersion to "SkippedVersions"; a file there that cannot be read is left as it is.
void SkipVersion();
// How "CheckPeriod" was found: missing or empty, holding one of the periods Preferences writes
// ("0", "1", "2"), holding any other text ("3" and "-1" never check, "abc" reads as 0), or there
// but not readable.
enum class PeriodFile { Unset, Written, Other, Unreadable };
// The automatic check's period, "CheckPeriod": 0 daily, 1 weekly, 2 monthly (0 when unset or
// unreadable); any other number never checks.
qint32 CheckPeriod(PeriodFile* found = nullptr);
// Whether the automatic check is due.
bool NeedAutoCheck();
// Writes today's date into "LastCheckTime".
void SaveLastCheckedTime();
// The folder for downloaded packages as a file URL.
QString GetInstallerSavedPath();
// The automatic check of the start-up (on the check thread).
void AutoCheckUpdate();
// An installation leaves no disk image attached on this system: nothing to detach.
void UnmountDiskImage();

// One check (fetch, date record, comparison) at a time: the automatic check on its thread and the
// Help menu's check on the event loop never interleave. A waiting event loop goes on meanwhile.
class CheckUnit
{
public:
    CheckUnit();
    ~CheckUnit();
    CheckUnit(const CheckUnit&) = delete;
    CheckUnit& operator=(const CheckUnit&) = delete;
    // False when the waiting thread was asked to stop, or the run ends unattended, before the unit
    // was free.
    bool held() const { return m_held; }

private:
    bool m_held = false;
};

} // namespace UpdateShared
