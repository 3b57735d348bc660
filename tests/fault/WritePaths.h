#pragma once

#include <QString>
#include <functional>
#include <vector>

// The program's write paths that the fault harness breaks, one entry each. A new write path
// (an export, say) is one more entry in WritePaths::all():
//  - prepare: in the test process, puts the files of the state before the write in the support
//    folder (builders below; the program's own code runs in a child through WritePaths::inChild);
//  - setUp: in the child, unwatched: the program as it is when the user starts the write;
//  - write: in the child, watched: the write as the user starts it; true when it reports success;
//  - watched: the files whose state must be the old or the new one after a fault (the diary when
//    empty); a file that is no diary is compared byte for byte;
//  - removesDays: the new state may hold fewer days than the old (a deletion, a restore);
//  - killPoints: how many kill points to try (0: the harness's default);
//  - backsUp: the write changes the diary only over a fresh backup copy of it;
//  - elsewhere: the write puts its file in WritePaths::elsewhereFolder(), a folder of the user's
//    outside the support folder, which is watched, reset and searched with it.
struct WritePath
{
    const char* name;
    std::function<void()> prepare;
    std::function<void()> setUp;
    std::function<bool()> write;
    std::function<QStringList()> watched = {};
    bool removesDays = false;
    int killPoints = 0;
    bool backsUp = false;
    bool elsewhere = false;
};

namespace WritePaths {

const std::vector<WritePath>& all();
const WritePath* find(const QString& name);

// The diary file, its backup and the support folder of the test's HOME.
QString supportFolder();
QString diary();
QString backup();
// The folder of the user's into which the writes marked `elsewhere` export: "Documents" in the
// test's HOME.
QString elsewhereFolder();

// Runs `work` in a child process (the program's globals stay out of the test process);
// false when it did not finish or returned false.
bool inChild(const std::function<bool()>& work);

// Builders of the states before a write.
// A current diary of `days` days ending today (notes, items, a template "Low days"), with a
// backup copy made before the last day's notes changed, and the program's globals unset.
void makeCurrentDiary(int days);
// A version-1 or version-2 diary of `days` days, as those versions laid them out.
void makeVersion1Diary(int days);
void makeVersion2Diary(int days);
// A current diary as makeCurrentDiary makes it, whose backup is a version-1 or version-2 diary.
void makeCurrentDiaryWithOldBackup(bool version1, int days);

// Opens the diary as the program does (database object, backup folder, main window not shown).
void openProgram(bool withMainWindow);

} // namespace WritePaths
