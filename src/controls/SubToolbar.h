#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "controls/SubBarAnchors.h"
#include "controls/SubBarItemMac.h"
#include "controls/SubToolbarColorScheme.h"

class QComboBox;
class QFrame;
class QPainter;
class QToolButton;
class DrawnFocus;
class FromDateControlsWin;
class ToDateControlsWin;
class RecordSwitchContolsWin;
class IsolateSubBarWin;
namespace DrawnAccessibility {
struct Part;
}

// The self-drawn bar under the main window's toolbar. Its items follow the main window's page
// (`Mode`): date navigation with Calendar and Today, the record switch, the isolate Match,
// Initial Order and template controls, the plan section choice and the help icon. Clicks on
// them are raised as the signals below, synchronously, to the main window's handlers.
class SubToolbar : public QWidget, public SubToolbarColorScheme
{
    Q_OBJECT
    Q_PROPERTY(qint32 Mode READ Mode WRITE setMode)
    Q_PROPERTY(QString FromDateText READ FromDateText WRITE setFromDateText)
    Q_PROPERTY(QString ToDateText READ ToDateText WRITE setToDateText)
    Q_PROPERTY(qint32 IsolateMatchListIndex READ IsolateMatchListIndex WRITE setIsolateMatchListIndex)
    Q_PROPERTY(qint32 IsolateSortListIndex READ IsolateSortListIndex WRITE setIsolateSortListIndex)

public:
    // The release area of a pressed segment, in the bar's coordinates.
    struct Rect
    {
        qint16 top = 0;
        qint16 left = 0;
        qint16 bottom = 0;
        qint16 right = 0;
    };

    explicit SubToolbar(QWidget* parent = nullptr);

    // Fills the colours: the bands from the platform's theme brushes, the rest fixed greys.
    void Constructor();

    // The font of the bar's captions and of its hidden controls, at the given size in points.
    static QFont BarFont(qreal points, bool bold = false);

    // Page shown: 0 core data, 1 modules, 2 report, 3 isolate, 4 plan, 5 notes and goals.
    // Setting 0 to 5 rebuilds the items; any value is stored and redrawn.
    qint32 Mode() const { return mMode; }
    void setMode(qint32 value);

    // The date captions; writing one redraws the bar.
    QString FromDateText() const { return mFromDataText; }
    void setFromDateText(const QString& text);
    QString ToDateText() const { return mToDataText; }
    void setToDateText(const QString& text);

    // 0 "All", 1 "Any".
    qint32 IsolateMatchListIndex() const { return mMatchListItem; }
    void setIsolateMatchListIndex(qint32 value);
    // 0 "Ascending", 1 "Descending".
    qint32 IsolateSortListIndex() const { return mOrderListItem; }
    void setIsolateSortListIndex(qint32 value);

    // The saved search templates that the template drop-down lists.
    void AddTemplateItem(const QString& name);
    void ClearTemplateList();
    QStringList TemplateList() const { return *TplListMac; }
    // The template shown as chosen in the drop-down, -1 for none; choosing one in the drop-down
    // raises TemplateChange and leaves setting it to the handler.
    qint32 TemplateListIndex() const;
    void setTemplateListIndex(qint32 index);

    // Opening: takes the window's width, shows page 0 and becomes 31 pixels high; the hidden
    // controls run their own opening first. Runs by itself when the bar is first shown.
    void Event_Open();
    bool IsOpened() const { return m_opened; }

    // The activation of the window that holds the bar; each redraws.
    void Event_Activate();
    void Event_Deactivate();
    // True for the active look.
    bool GetToolbarActived() const;

    // Mouse handling in the bar's coordinates: the press returns whether the bar takes it.
    bool Event_MouseDown(qint32 x, qint32 y);
    void Event_MouseDrag(qint32 x, qint32 y);
    void Event_MouseUp(qint32 x, qint32 y);

    // The items of the page shown, in building order.
    QList<std::shared_ptr<SubBarItemMac>> Item;

    // The first item with this name, or nullptr.
    std::shared_ptr<SubBarItemMac> FindItem(const QString& name) const;

    // The hidden control-based copy of the bar's groups. The program never shows them: all are
    // built, placed as at the bar's construction and opened as at its opening, the first time
    // they are asked for.
    struct HiddenControls
    {
        QFrame* BarSeparator = nullptr;
        FromDateControlsWin* FromDateWin = nullptr;
        ToDateControlsWin* ToDateWin = nullptr;
        RecordSwitchContolsWin* RecordSwitchWin = nullptr;
        QComboBox* PlanSwitch = nullptr;
        QToolButton* HelpButtonWin = nullptr;
        IsolateSubBarWin* IsolateBarWin = nullptr;
    };
    const HiddenControls& Hidden();

    QSize sizeHint() const override { return QSize(950, 31); }

Q_SIGNALS:
    void FromGoBack();
    void FromGoNext();
    void FromGoToday();
    void FromSelectDate();
    void GoToCoreData();
    void GoToModules();
    void GoToNotes();
    void PlanChanged(qint32 index);
    void ResetQueryList();
    void SearchRecord();
    void ShowHelp(qint32 topic);
    void ShowTemplateSave();
    void TemplateChange(const QString& name);
    void ToGoBack();
    void ToGoNext();
    void ToGoToday();
    void ToSelectDate();
    void UpdateTemplateList();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Painting.
    void DrawItems();
    void DrawItemFrame(qint32 index);
    void DrawItemFace(qint32 index);
    void DrawTextItemTitleIcon(qint32 index);
    void DrawIcon(qint32 index);

    // Page layouts.
    void AddFromGroup();
    void AddToGroup();
    void AddTodayGroup(qint32 left, const QString& name);
    void AddRecordSwitchGroup(qint32 selected);
    void AddHelpIcon(qint32 left);
    void AddPlanDropDown();
    void AddQuerySettingItems();
    void AddTemplateGroup();
    void AddQueryButtonsGroup();
    void SetTodayButtonEnabled(bool isFrom, const QString& dateText);
    std::shared_ptr<SubBarItemMac> AddItem(const QString& name, qint32 kind, qint32 left, qint32 top, qint32 width,
                                           qint32 height);
    std::shared_ptr<ItemSegment> AddSegment(SubBarItemMac& item, const QString& name, const QString& caption,
                                            qint32 left, qint32 width);

    // The segments drawn now, for assistive technology: each with its role, name and action.
    QList<DrawnAccessibility::Part> AccessibleParts();

    // Input.
    void ItemClick(qint32 itemIndex, qint32 segmentIndex);
    void PopMenuClick(qint32 itemIndex);
    void ShowPanelHelp();

    // The hidden controls and their handlers.
    void CreateHiddenControls();
    void openHiddenControls(bool withIsolatePanel);
    void BarSeparator_Open();
    void FromDateWin_GoBack();
    void FromDateWin_GoNext();
    void FromDateWin_GoToday();
    void FromDateWin_SelectDate();
    void FromDateWin_Open();
    void ToDateWin_Open();
    void ToDateWin_GoBack();
    void ToDateWin_GoNext();
    void ToDateWin_GoToday();
    void ToDateWin_SelectDate();
    void RecordSwitchWin_Open();
    void RecordSwitchWin_ShowCoreData();
    void RecordSwitchWin_ShowModules();
    void RecordSwitchWin_ShowNotes();
    void PlanSwitch_Open();
    void PlanSwitch_Change();
    void HelpButtonWin_Open();
    void HelpButtonWin_Action();
    void IsolateBarWin_Open();
    void IsolateBarWin_TemplateChange(const QString& name);
    void IsolateBarWin_SaveTemplate();
    void IsolateBarWin_SearchClick();
    void IsolateBarWin_ResetClick();
    void IsolateBarWin_InitTemplateList();

    qint32 ItemPressed = 0;
    qint32 SegmentPressed = 0;
    Rect SegRect;
    bool IsActive = false;
    qint32 mMode = 0;
    QString mFromDataText;
    QString mToDataText;
    qint32 mMatchListItem = 0;
    qint32 mOrderListItem = 0;
    qint32 mPlanListItem = 0;
    qint32 PlanListIndex = 0;
    // One list for the bar's whole life: the template drop-down's entries are this very list.
    std::shared_ptr<QStringList> TplListMac;

    QPainter* m_painter = nullptr; // the surface of the paint in progress
    DrawnFocus* m_focus = nullptr;  // Tab steps through the segments, Space and Return click them
    bool m_opened = false;
    bool m_pressTaken = false;
    SubBarAnchors m_anchors;

    bool m_hiddenBuilt = false;
    HiddenControls m_hidden;
    QSize m_openSize; // the bar's size as it opened, in which its hidden controls open

    friend class SubToolbarTestAccess;
};
