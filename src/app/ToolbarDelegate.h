#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QAction;
class QToolBar;

// Owns the main toolbar's twelve buttons: lays the bar out for the page shown (Mode), turns
// clicks into events, and draws the unread count of research messages on the Research button.
class ToolbarDelegate : public QObject
{
    Q_OBJECT
public:
    explicit ToolbarDelegate(QObject* parent = nullptr);

    // The toolbar to fill; set by the owner before anything else.
    QPointer<QToolBar> Bar;

    int AdsNumber() const { return mAdsNumber; }
    void setAdsNumber(int n);
    // 0 record pages, 1 report, 2 isolate, 3 plan.
    int Mode() const { return mMode; }
    void setMode(int v);

    // Removes the placeholder, creates the buttons and lays out mode 0.
    virtual void Initialize();
    // Raises the event of the clicked button.
    virtual void Action(QAction* item);

    // The composed Research icon (null until a non-zero count was drawn).
    QPixmap AdsIconBadged;
    // The research icon with the badge for n (n > 0).
    static QPixmap BadgedIcon(int n);

    QAction* itmRecord = nullptr;
    QAction* itmIsolate = nullptr;
    QAction* itmPlan = nullptr;
    QAction* itmCharts = nullptr;
    QAction* itmReport = nullptr;
    QAction* itmClear = nullptr;
    QAction* itmFill = nullptr;
    QAction* itmPrint = nullptr;
    QAction* itmPDF = nullptr;
    QAction* itmHelp = nullptr;
    QAction* itmSync = nullptr;
    QAction* itmResearch = nullptr;

Q_SIGNALS:
    void ExecClear();
    void ExecFill();
    void ExecHelp();
    void ExecPDF();
    void ExecPrint();
    void GoIsolate();
    void GoPlan();
    void GoRecord();
    void ShowAds();
    void ShowCharts();
    void ShowReport();
    void ShowSync();

private:
    void InitButtons();
    QAction* button(const QString& caption, const QString& icon, bool toggle);
    QAction* addSeparator();
    QAction* addFlexibleSpace();

    int mAdsNumber = 0;
    int mMode = 0;
    QList<QAction*> m_spacers; // separators and flexible spaces of the current layout
};
