#pragma once

#include "MerTest.h"
#include "StandInService.h"

#include <QDate>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class Window_main;
class Window_sync;

// A fresh diary, a main window (not shown) and the stand-in service on 127.0.0.1, whose test
// certificate this process trusts; the program is pointed at it through the support folder's
// "OnlineServiceAddress". Retries do not pause, the network counts as connected, and the system
// log and the opened web addresses are recorded.
class OnlineTest : public MerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the diary of this test's support folder (a new one when there is none).
    void openDiary();
    void closeDiary();
    QString diary() const;

    // Fills the open diary: `days` days up to `last` with every kind of value (notes with markup
    // and line breaks, hours of 0 and none, sample days), checked and rated items, a renamed and
    // a new item definition, goals of both lists, a plan of several lines, own group and core
    // titles and a saved search with day-before and day-after criteria.
    void fillDiary(int days, const QDate& last = QDate(2024, 3, 31));

    // Fills the diary with `days` days (fillDiary) and uploads it to the account with a wizard.
    void uploadDiary(int days);

    // A new wizard, shown; the test owns it.
    Window_sync* openWizard();
    // Logs in from the introduction or the login page; waits for the login's outcome.
    bool login(Window_sync* wizard, const QString& user, const QString& password, bool remember = false);
    // Chooses a direction on the options page and starts the run (1 download, 2 upload).
    void choose(Window_sync* wizard, int which);
    // Waits until the run ended: the finished page, or the window closed.
    bool waitForEnd(Window_sync* wizard, int timeoutMs = 60000);

    // The rows of one query on a file, one text per row.
    static QStringList rows(const QString& file, const QString& sql);
    // What a download must bring back of a diary: its days, items, definitions, goals, plan,
    // group and core titles, chart view, time of the last change and saved searches.
    static QString content(const QString& file);
    // The file's permission bits (0600 and the like).
    static int mode(const QString& file);
    // The bytes of a file.
    static QByteArray bytes(const QString& file);

    std::unique_ptr<StandInService> service;
    Window_main* main = nullptr;
    QStringList log;
    QList<QUrl> opened;
    static constexpr const char* kUser = "robin";
    static constexpr const char* kPassword = "s3cret+/=&";
};
