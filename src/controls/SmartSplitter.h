#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

// A bar between groups of a window's controls that the user drags: a horizontal bar (wider
// than tall) moves up and down, a vertical bar sideways. It stays between its limits, stops
// at a margin (the limit offset) short of each end unless dragged far enough into it, and
// moves, resizes, centres, hides and shows the controls attached on either side.
//
// Positions and sizes are whole pixels in the window's coordinates, also for controls inside
// containers. Qt kinds stand for the layout kinds the rules name: QTabWidget tab panel,
// QStackedWidget page panel, QGroupBox group box; a plain QWidget, or a class of the
// program's own built directly on QWidget or QFrame (its self-drawn controls and
// containers), canvas; a boxed QFrame rectangle shape, a line QFrame separator, QLineEdit and
// the text areas edit field, item views list box, QCheckBox, QRadioButton, QComboBox pop-up
// menu, QLabel static text (image well when it shows a picture). Edge locks are the dynamic
// properties "LockTop", "LockBottom", "LockLeft" and "LockRight" of a control (top and left
// by default).
class SmartSplitter : public QWidget
{
    Q_OBJECT
public:
    explicit SmartSplitter(QWidget* parent = nullptr);
    ~SmartSplitter() override;

    // Design-time values, read once at set-up.
    bool DisableLiveDrag = false;
    bool doNotAttachEmbeddedControls = false;
    int handleCount = 0;
    bool handleDimple = false;
    bool handleLarge = false;
    int MaxLimit = 0;
    int MaxLimitOffset = 0;
    int MinLimit = 0;
    int MinLimitOffset = 0;
    bool showWarningsDialogs = false;
    bool StayProportional = false;
    bool StopAtMaxOffset = false;
    bool StopAtMinOffset = false;

    void attach(QWidget* control);
    void attachNearbyControls();
    void behave();
    void moveDistance(int distance, bool reapply);
    int position();
    double proportion();
    void resetPosition();
    void setAttachedControlMinSizeVisible(QWidget* control, int size);
    void setAttachedControlNormallyVisible(QWidget* control, bool value);
    void setAttachedControlShouldCenter(QWidget* control, bool value);
    void setAttachedControlShouldMove(QWidget* control, bool value);
    void setAttachedControlShouldResize(QWidget* control, bool value);
    void setConceal(bool b);
    void setDebug(bool b);
    void setHandleType(int style);
    void setMaxAttachedControl(QWidget* control, bool onlyWhenOuter);
    void setMaxLimit(int n);
    void setMaxLimitOffset(int n);
    void setMaxLimitOffset(QWidget* control);
    void setMinAttachedControl(QWidget* control, bool onlyWhenOuter);
    void setMinLimit(int n);
    void setMinLimitOffset(int n);
    void setMinLimitOffset(QWidget* control);
    void setPosition(int newPosition);
    void setProportion(const QVariant& value);
    void unAttach(QWidget* control, bool suppressWarning = false);
    void unAttachAllControls();

    // Read access for owners and tests.
    bool isVerticalBar() const { return isVertical; }
    bool isAtMinLimit() const { return atMinLimit; }
    bool isAtMaxLimit() const { return atMaxLimit; }
    bool isConcealed() const { return conceal; }
    bool isInitialized() const { return initializedSmartSplitter; }
    QList<QWidget*> attachedControls() const;
    int attachedIndex(QWidget* control) const;
    bool attachedBehind(int i) const { return attachedControlBehind.value(i); }
    bool attachedShouldMove(int i) const { return attachedControlShouldMove.value(i); }
    bool attachedShouldResize(int i) const { return attachedControlShouldResize.value(i); }
    bool attachedShouldCenter(int i) const { return attachedControlShouldCenter.value(i); }
    int attachedMinSizeVisible(int i) const { return attachedControlMinSizeVisible.value(i); }
    bool attachedNormallyVisible(int i) const { return attachedControlNormallyVisible.value(i); }
    QWidget* minLimitControl() const { return minAttachedControl; }
    QWidget* maxLimitControl() const { return maxAttachedControl; }
    int proportionRangeMin() const { return proportionMin; }
    int proportionRangeMax() const { return proportionMax; }

    // Geometry of any control in the window's coordinates; a size set below 1 reads back as set.
    static QRect windowRect(const QWidget* control);
    // The control's container as the layout rules see it (none for the window itself).
    static QWidget* logicalParent(const QWidget* control);

    // Runs the set-up now (it otherwise runs when the bar is first shown or first used).
    void initializeSmartSplitter();

Q_SIGNALS:
    void Open();
    void Close();
    void MouseDown(int x, int y);
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);
    void MouseEnter();
    void Moved(int distance);
    void Paint(QPainter* g);

protected:
    bool SwapOrientation = false;
    bool minLimitOffsetPropSet = false;
    bool minLimitPropSet = false;
    bool mouseDownTriggered = false;
    int mouseDownX = 0;
    int mouseDownY = 0;
    int positionAtMouseDown = 0;
    int positionAtOpen = 0;
    double proportionAtOpen = 0;
    double proportionValue = 0;
    int windowSizeAtOpen = 0;
    int windowSizeLast = 0;

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind {
        TabPanel,
        PagePanel,
        GroupBox,
        Canvas,
        Rectangle,
        EditField,
        ListBox,
        CheckBox,
        RadioButton,
        PopupMenu,
        StaticText,
        Separator,
        Placard,
        ImageWell,
        LineShape,
        Other
    };
    static Kind kindOf(const QWidget* control);
    static bool isPositionedControl(const QWidget* control);
    static int tabPanelIndex(const QWidget* control);
    static bool lockFlag(const QWidget* control, const char* name, bool byDefault);

    // Geometry along the bar's axis.
    int nearEdge(const QWidget* c) const;
    int sizeOf(const QWidget* c) const;
    void setNear(QWidget* c, int value);
    void setSize(QWidget* c, int value);
    int windowExtent() const;
    int thickness() const { return isVertical ? width() : height(); }
    QWidget* form() const;
    QList<QWidget*> windowControls() const;

    void assignLimits();
    void adjustAttachedControls(int distance, bool reapply);
    void assignCursor();
    void drawHandle(QPainter& g);
    void drawBar(QPainter& g, int x, int y);
    void drawDimple(QPainter& g, int x, int y);
    bool drawsActive() const;
    void setGreys();
    void fillDimpleGrids();

    bool controlCommonlyHasEmbeddedControls(const QWidget* control) const;
    int suggestMinSizeControlShouldBeVisible(const QWidget* control) const;
    int suggestOffsetSizeForControl(const QWidget* control) const;
    bool suggestWhetherControlShouldResize(const QWidget* control) const;
    void warningForControlNotAttached(const QWidget* control, const QString& methodName);
    bool warningIfNonAttached(const QString& methodName);

    bool atMaxLimit = false;
    bool atMinLimit = false;
    QList<QPointer<QWidget>> attachedControl;
    QList<bool> attachedControlBehind;
    QList<int> attachedControlMinSizeVisible;
    QList<bool> attachedControlNormallyVisible;
    QList<bool> attachedControlShouldCenter;
    QList<bool> attachedControlShouldMove;
    QList<bool> attachedControlShouldResize;
    bool backgroundDark = false;
    QColor colorDark, colorDarkDisabled, colorLight, colorLightDisabled, colorMedium, colorMediumDisabled;
    bool conceal = false;
    double dimplePixelValue[6][6] = {};
    double dimplePixelValueDisabled[6][6] = {};
    int HandleType = 0;
    bool initializedSmartSplitter = false;
    bool initializingSmartSplitter = false;
    bool isVertical = false;
    QPointer<QWidget> maxAttachedControl;
    bool maxLimitOffsetPropSet = false;
    bool maxLimitPropSet = false;
    QPointer<QWidget> minAttachedControl;
    int proportionMax = 0;
    int proportionMin = 0;
    QPointer<QWidget> m_watchedWindow;
};
