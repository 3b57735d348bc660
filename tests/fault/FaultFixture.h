#pragma once

#include "ChildRun.h"
#include "MerTest.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <random>
#include <sys/types.h>
#include <vector>

// The first column of the first row that `sql` selects from the diary, or why there is none
// ("<no connection>", "<no row>").
QString firstValue(const QString& diary, const QString& sql, const QVariantList& values = {});
// The notes of a day of the diary, as firstValue gives them.
QString noteOf(const QString& diary, const QString& day);
// Fills the disk of the folder to its last byte with a file "filler"; false when it cannot.
bool fillDisk(const QString& folder);

// The unprivileged user a child may run as.
constexpr uid_t kNobody = 65534;
// Makes everything under the folder the unprivileged user's, so that a child running as that
// user meets the permissions as a user would (the superuser passes every permission check).
void giveToNobody(const QString& folder);
// In a child: runs on as the unprivileged user when run by the superuser; false when it cannot.
bool becomeNobody();

// A test of the fault harness: the support folder of the test's HOME, a snapshot of it to start
// every run from, the program's next start in a child, and readers of the files' states.
class FaultTest : public MerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Keeps the support folder, and the folders `also` (of the user's, outside it), as they are
    // now; reset() puts them back.
    void snapshot(const QStringList& also = {});
    void reset();

    // The program's next start (the database object, as the start-up makes it) in a child:
    // true when it opened the diary. What it showed goes to `shown`.
    bool startAgain(QStringList* shown = nullptr);
    // The program's start as users run it (the application's Open event) in a child, answering
    // "Quit" where it offers to try again; as the unprivileged user when `asUser` (and root).
    ChildRun::Outcome startProgram(bool asUser = false);

    // The names of the files in the support folder.
    static QStringList files();

    // The state of a file for comparison: a diary's tables and rows (the times that every
    // change stamps masked), another file's bytes (a PDF's time stamps and ID masked); "missing"
    // when there is none.
    static QString state(const QString& file);
    // PRAGMA integrity_check's answer, or the reason it could not be asked.
    static QString integrity(const QString& file);
    static int days(const QString& file);

    // A sample of `count` distinct numbers from [first, last], both ends always in it, drawn
    // from a generator seeded by the name (MERROWIN_FAULT_SEED changes the seed).
    static std::vector<qint64> sample(const QString& name, qint64 first, qint64 last, int count);

private:
    QString m_snapshot;
    QStringList m_also;
    std::unique_ptr<ChildRun::Server> m_start;
};
