#pragma once

#include "database/ReadAnswer.h"
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

#include "database/SqlHelpers.h"
#include "platform/Date.h"

class ChartsWebView;
class QActionGroup;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class SmallArrow;

// The charts window (one instance): the diary as charts in seven views, the range controls of the
// current view, and print, export, report, refresh and close. Its chart-file writers write the
// chart page files into the support folder's "Charts" folder and show the page in ChartsViewer.
class Window_charts : public QWidget
{
    Q_OBJECT
public:
    explicit Window_charts(QWidget* parent = nullptr);
    ~Window_charts() override;

    // The open charts window, or a new one.
    static Window_charts* instance();
    static Window_charts* existing();

    // Rebuilds the range and the charts of the current view; with true the end of the range is
    // taken from the main window's day once.
    void Reset(bool fromMainWindow);

    // Controls.
    QToolButton* BbnTitle = nullptr;
    QLabel* SttStatus = nullptr;
    SmallArrow* ArrBack = nullptr;
    QLabel* SttStartDate = nullptr;
    SmallArrow* ArrForward = nullptr;
    QPushButton* PbnCalendar = nullptr;
    QPushButton* PbnToday = nullptr;
    SmallArrow* ArrBackED = nullptr;
    QLabel* SttEndDate = nullptr;
    SmallArrow* ArrForwardED = nullptr;
    QPushButton* PushButtonED = nullptr;
    QPushButton* PushTodayED = nullptr;
    QLabel* SttStart = nullptr;
    QLabel* SttEnd = nullptr;
    QToolButton* BbtFirst = nullptr;
    QToolButton* BbtBack = nullptr;
    QToolButton* BbtStart = nullptr;
    QToolButton* BbtEnd = nullptr;
    QToolButton* BbtFore = nullptr;
    QToolButton* BbtLast = nullptr;
    ChartsWebView* ChartsViewer = nullptr;
    QToolButton* BtnPrint = nullptr;
    QToolButton* BtnExport = nullptr;
    QToolButton* BtnReport = nullptr;
    QToolButton* BbnRefresh = nullptr;
    QToolButton* BtnClose = nullptr;
    QTimer* TimerRefresh = nullptr;

    // Handlers.
    void BbnTitle_Open();
    void BbnTitle_Action();
    void BbnRefresh_Open() {}
    void BbnRefresh_Action();
    void SttStatus_Open() {}
    void TimerRefresh_Action();
    bool ArrBack_MouseDown(int x, int y);
    bool ArrForward_MouseDown(int x, int y);
    bool ArrBackED_MouseDown(int x, int y);
    bool ArrForwardED_MouseDown(int x, int y);
    void PbnCalendar_Action();
    void PbnToday_Action();
    void PushButtonED_Action();
    void PushTodayED_Action();
    void BbtFirst_Open();
    void BbtBack_Open();
    void BbtStart_Open();
    void BbtEnd_Open();
    void BbtFore_Open();
    void BbtLast_Open();
    void SttStart_Open();
    void SttEnd_Open();
    void BbtFirst_Action();
    void BbtBack_Action();
    void BbtStart_Action();
    void BbtEnd_Action();
    void BbtFore_Action();
    void BbtLast_Action();
    void BtnPrint_Action();
    void BtnExport_Action();
    void BtnReport_Action();
    void BtnReport_Open() {}
    void BtnClose_Action();
    void BtnClose_Open() {}

    void Event_Open();
    void Event_Close();
    void Event_Activate();
    void Event_Deactivate();
    void Event_Resized();
    void Event_Resizing();

protected:
    // Members.
    Date EndDate;
    Date StartDate;
    bool FirstTimeShowed = false;
    qint32 MostDaysShowed = 0;

    // The date rules of the views.
    void InitEndDate();
    void InitStartDate();
    void FindStart();
    void FindEnd();
    // A diary that cannot be opened is shown with `place` (MerDate.SqlFirstItemvalue when empty),
    // once in an action, and counts 0.
    SqlHelpers::ReadAnswer<qint32> GetRecordCount(const QString& place = QString());
    QString ConvertYearMonth(const QString& text);
    QString TabChars(qint32 count);

    void InitWindowWidthLeft();
    void LoadCharts();
    void ResetEndDate();
    void ResetStartDate();
    void SetArrowButton(QToolButton* button);
    void SetStaticText(QLabel* label);
    void SetControlsPosSize();
    void SetMode();
    void SetTitle();
    void ShowAlerts();

    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class Writer { DayTable, Overview, FreeRange };
    enum class Move { First, Back, Start, End, Fore, Last };

    void LoadChartsWithItems();
    void LoadChartsOnly();
    void LoadChartsFreeMode();
    void writeCharts(Writer writer);

    void navigate(Move move);
    // Moves one end of the free range by the calendar or to today.
    void moveFreeEnd(bool endRow, const Date& asked, bool fromCalendar);
    // Moves the end (or the start) of a free range to the next recorded day away from the other end.
    void stepAway(bool endRow);
    // Moves the end (or the start) in so that the range holds at most MostDaysShowed recorded days.
    void pullIn(bool end);
    void showStart();
    void showEnd();
    // Each action of the user (a Reset, a move of the range, a refresh) is one SqlHelpers::OneAction:
    // a diary that cannot be opened is told by the first of its steps that finds so, its later
    // steps say no more, and the charts stop there.
    //
    // The latest (or the earliest) recorded day of the condition, looked for by a step of an
    // action at `place`; when there is none the user is told once (MerDate::FindRecordedDay):
    // by the database's message, or by `none` when the diary could be read.
    std::optional<Date> recordedDay(bool latest, const QString& where, const QVariantList& values, const QString& place,
                                    const QString& none);

    // What the charts on show were drawn for: their view and range, with the range's texts. A
    // change whose reading of the diary fails puts them back, so that the range shown is always
    // the charts' own.
    struct Shown
    {
        int view = 0;
        Date start;
        Date end;
        QStringList texts;
    };
    std::optional<Shown> m_shown;
    // Set by a step that could not read the diary, for the action to give up its change.
    bool m_unread = false;
    void keepShown();
    // Puts the view, the range and its texts of the charts on show back.
    void putBackShown();
    // Runs steps that read the range; when one could not read the diary, puts back what was shown.
    bool readRange(const std::function<void()>& steps);

    // Runs a read of the diary behind the busy window: a diary that another program holds keeps
    // the read waiting, and the window goes on drawing meanwhile.
    void readBehindBusyWindow(const std::function<void()>& read);

    // One child anchored to window edges, with its gaps at the design size.
    struct Anchored
    {
        QPointer<QWidget> widget;
        QRect design;
        bool left, top, right, bottom;
    };
    void anchor(QWidget* widget, bool left, bool top, bool right, bool bottom);
    void followAnchors();
    // Where an anchored control lies for the window's size now.
    QRect anchored(const Anchored& a) const;
    // In a window narrower than its layout the view's title and the range's start and end give up
    // width rather than lie over one another.
    void keepTitleClear();

    QList<Anchored> m_anchors;
    QActionGroup* m_views = nullptr;
    bool m_closed = false;
    QList<QWidget*> m_tabOrder;
    // The first refresh came while the window was not up yet; it comes again once it shows.
    bool m_refreshWhenShown = false;
    static QPointer<Window_charts> s_instance;
};
