/*
 * Runs a bar that the user drags between two limits while the controls attached on both sides
 * move, stretch, centre or hide with it. The first show or nearly any call sets the bar up,
 * attaching the controls that touch it unless an Open handler attached some. Mouse moves and
 * position calls meet in moveDistance, which applies limits and snapping, moves the bar and hands
 * the distance to adjustAttachedControls. Attached controls live in parallel lists that share one
 * index, and positions are measured in the window's form, along the drag direction.
 */
#include "controls/SmartSplitter.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStringList>
#include <QTabWidget>
#include <QTextEdit>
#include <cmath>

#include "controls/TextAreaUndoable.h"
#include "platform/Dialogs.h"
#include "platform/WindowForm.h"

namespace {

// Whole pixels from a real value: the fraction is dropped, toward zero.
int wholePixels(double v)
{
    return static_cast<int>(std::trunc(v));
}

QColor grey(double brightness)
{
    // Clamped because the dimple grids can hold values above 1, such as 1.1.
    return QColor::fromHsvF(0, 0, qBound(0.0, brightness, 1.0));
}

// Qt's own classes are named Q followed by a capital letter; the program's are not.
bool isQtClass(const QMetaObject* m)
{
    const char* name = m->className();
    return name[0] == 'Q' && name[1] >= 'A' && name[1] <= 'Z';
}

// A control of the program's own class built directly on a plain widget or frame: a
// self-drawn control or a container of its own, which the layout rules take for a canvas.
bool isOwnContainer(const QWidget* c)
{
    const QMetaObject* m = c->metaObject();
    if (isQtClass(m))
        return false;
    // Climbs to the nearest Qt ancestor: a class built on QWidget or QFrame passes, one built on a
    // list or text editor does not and keeps that kind.
    while (m && !isQtClass(m))
        m = m->superClass();
    return m == &QWidget::staticMetaObject || m == &QFrame::staticMetaObject;
}

// Positions and the window's extent are those of the window's form, also where the window is
// larger than its screen and its form scrolls within it.
QWidget* formOf(const QWidget* w)
{
    return WindowForm::of(w);
}

// clang-format off
const QString kNotDouble = QStringLiteral("Proportion must be referenced as a single or double - double is preferred as that is how it is referenced internally.");
const QString kNoDebugger = QStringLiteral("' enableDebugCanvasCode is set to False so it cannot connect to CanvasSmartSplitterDebugger.");
const QString kAttachFirst = QStringLiteral("All controls should be attached BEFORE calling this method.   Call will be ignored.");
// clang-format on

const char* const kHeightProperty = "smartSplitterHeight";
const char* const kWidthProperty = "smartSplitterWidth";

// Returns the size remembered by setSize, which may be negative, as long as it still fits the real
// one. With -8 stored and a real width of 0 the answer is -8; if other code has since made the
// control 40 wide, the stored value is stale and 40 is returned.
int storedSize(const QWidget* c, const char* property, int actual)
{
    const QVariant stored = c->property(property);
    if (stored.isValid() && qMax(0, stored.toInt()) == actual)
        return stored.toInt();
    return actual;
}

} // namespace

SmartSplitter::SmartSplitter(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover, false);
}

SmartSplitter::~SmartSplitter()
{
    unAttachAllControls();
}

// ---- geometry -------------------------------------------------------------------------------

QRect SmartSplitter::windowRect(const QWidget* control)
{
    QWidget* form = formOf(control);
    const QPoint at = control == form ? QPoint(0, 0) : control->mapTo(form, QPoint(0, 0));
    return QRect(at.x(), at.y(), storedSize(control, kWidthProperty, control->width()),
                 storedSize(control, kHeightProperty, control->height()));
}

// For a vertical bar the drag runs along x, so the near edge is the left one; for a horizontal bar
// it is the top.
int SmartSplitter::nearEdge(const QWidget* c) const
{
    const QRect r = windowRect(c);
    return isVertical ? r.x() : r.y();
}

int SmartSplitter::sizeOf(const QWidget* c) const
{
    const QRect r = windowRect(c);
    return isVertical ? r.width() : r.height();
}

// Takes a form coordinate and turns it into one relative to the parent, which is what move()
// expects: 250 in a parent that starts at 100 becomes 150.
void SmartSplitter::setNear(QWidget* c, int value)
{
    QWidget* parent = c->parentWidget();
    QWidget* form = formOf(c);
    const QPoint origin = (!parent || parent == form) ? QPoint(0, 0) : parent->mapTo(form, QPoint(0, 0));
    if (isVertical)
        c->move(value - origin.x(), c->y());
    else
        c->move(c->x(), value - origin.y());
}

void SmartSplitter::setSize(QWidget* c, int value)
{
    // Qt cannot hold a size below 0: the computed size is kept beside the control, so that a
    // control collapsed behind the bar comes back with its far edge on the bar.
    c->setProperty(isVertical ? kWidthProperty : kHeightProperty, value);
    if (isVertical)
        c->resize(qMax(0, value), c->height());
    else
        c->resize(c->width(), qMax(0, value));
}

int SmartSplitter::windowExtent() const
{
    const QWidget* f = form();
    return isVertical ? f->width() : f->height();
}

QWidget* SmartSplitter::form() const
{
    return formOf(this);
}

// ---- control kinds --------------------------------------------------------------------------

SmartSplitter::Kind SmartSplitter::kindOf(const QWidget* c)
{
    if (!c)
        return Kind::Other;
    if (qobject_cast<const QTabWidget*>(c))
        return Kind::TabPanel;
    if (qobject_cast<const QStackedWidget*>(c))
        return Kind::PagePanel;
    if (qobject_cast<const QGroupBox*>(c))
        return Kind::GroupBox;
    if (c->metaObject() == &QWidget::staticMetaObject || isOwnContainer(c))
        return Kind::Canvas;
    if (qobject_cast<const QLineEdit*>(c) || qobject_cast<const QPlainTextEdit*>(c) ||
        qobject_cast<const QTextEdit*>(c))
        return Kind::EditField;
    if (qobject_cast<const QAbstractItemView*>(c))
        return Kind::ListBox;
    if (qobject_cast<const QCheckBox*>(c))
        return Kind::CheckBox;
    if (qobject_cast<const QRadioButton*>(c))
        return Kind::RadioButton;
    if (qobject_cast<const QComboBox*>(c))
        return Kind::PopupMenu;
    // A label counts as a picture as soon as it holds a pixmap, so its kind can change at run
    // time.
    if (auto* label = qobject_cast<const QLabel*>(c))
        return label->pixmap().isNull() ? Kind::StaticText : Kind::ImageWell;
    if (auto* frame = qobject_cast<const QFrame*>(c); frame && c->metaObject() == &QFrame::staticMetaObject) {
        switch (frame->frameShape()) {
        case QFrame::HLine:
        case QFrame::VLine:
            return Kind::Separator;
        case QFrame::NoFrame:
            return Kind::Placard;
        default:
            return Kind::Rectangle;
        }
    }
    return Kind::Other;
}

// Finds the container the layout rules see. Null means the control lies directly on the form; for
// a control on a page the answer is the tab widget or stack and not the page widget between them.
QWidget* SmartSplitter::logicalParent(const QWidget* control)
{
    QWidget* p = control->parentWidget();
    QWidget* form = formOf(control);
    if (!p || p == form || control == form)
        return nullptr;
    if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget())) {
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            return tabs;
        return stack;
    }
    return p;
}

// Tells pages apart, since controls on different pages have the same logical parent. Off a page
// the index is 0.
int SmartSplitter::tabPanelIndex(const QWidget* control)
{
    QWidget* p = control->parentWidget();
    if (p)
        if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget()))
            return stack->indexOf(p);
    return 0;
}

// Separates controls placed in the layout from the inner parts of Qt widgets, such as viewports. A
// control passes if its chain of parents up to the form consists of plain containers or pages; a
// child of a list or text field fails.
bool SmartSplitter::isPositionedControl(const QWidget* c)
{
    if (!c || c->isWindow() || c->objectName().startsWith(QLatin1String("qt_")))
        return false;
    QWidget* form = formOf(c);
    if (c == form)
        return false;
    QWidget* p = c->parentWidget();
    if (!p)
        return false;
    if (p == form)
        return true;
    if (auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget())) {
        // Goes on from the tab widget when there is one, because its inner stack has a name
        // starting with qt_ and would be turned down.
        QWidget* holder = qobject_cast<QTabWidget*>(stack->parentWidget()) ? stack->parentWidget() : stack;
        return isPositionedControl(holder);
    }
    switch (kindOf(p)) {
    case Kind::GroupBox:
    case Kind::Canvas:
    case Kind::Rectangle:
    case Kind::Placard:
        return isPositionedControl(p);
    default:
        return false;
    }
}

// Reads a lock from a dynamic property of the control, so a control that never had it set gets the
// caller's default.
bool SmartSplitter::lockFlag(const QWidget* control, const char* name, bool byDefault)
{
    const QVariant v = control->property(name);
    return v.isValid() ? v.toBool() : byDefault;
}

QList<QWidget*> SmartSplitter::windowControls() const
{
    QList<QWidget*> out;
    for (QWidget* w : form()->findChildren<QWidget*>())
        if (isPositionedControl(w))
            out.append(w);
    return out;
}

QList<QWidget*> SmartSplitter::attachedControls() const
{
    QList<QWidget*> out;
    // An entry can be null here, so callers have to test what they get.
    for (const auto& c : attachedControl)
        out.append(c.data());
    return out;
}

int SmartSplitter::attachedIndex(QWidget* control) const
{
    // Null is refused at once; otherwise it would match an entry whose control is gone.
    if (!control)
        return -1;
    for (int i = 0; i < attachedControl.size(); ++i)
        if (attachedControl[i] == control)
            return i;
    return -1;
}

// ---- set-up ---------------------------------------------------------------------------------

void SmartSplitter::initializeSmartSplitter()
{
    if (initializedSmartSplitter || initializingSmartSplitter)
        return;
    // Methods called further down, and Open handlers, call this one again; the flag makes those
    // calls return at once.
    initializingSmartSplitter = true;
    isVertical = width() < height();
    // A limit or offset of 0 counts as not set and is worked out later; a nonzero one is kept as
    // preset.
    maxLimitPropSet = MaxLimit != 0;
    minLimitPropSet = MinLimit != 0;
    maxLimitOffsetPropSet = MaxLimitOffset != 0;
    minLimitOffsetPropSet = MinLimitOffset != 0;
    if (SwapOrientation)
        isVertical = !isVertical;
    // Kept for resetPosition, together with the window size that the position belonged to.
    positionAtOpen = nearEdge(this);
    windowSizeAtOpen = windowExtent();
    windowSizeLast = windowSizeAtOpen;
    setFocusPolicy(Qt::NoFocus);
    showWarningsDialogs = false;
    MaxLimitOffset = qMax(0, MaxLimitOffset);
    MinLimitOffset = qMax(0, MinLimitOffset);
    atMaxLimit = false;
    atMinLimit = false;
    doNotAttachEmbeddedControls = false;
    // 9999 marks a minimum that is not known yet; assignLimits and moveDistance turn it into 0.
    if (!minLimitPropSet)
        MinLimit = 9999;
    // No metal window frame on this platform: the bar never lies on a dark background.
    backgroundDark = false;
    setGreys();
    assignCursor();
    // Without attached controls the bar may travel to the window's far edge: 600 wide with a bar
    // of 8 gives 592.
    if (!maxLimitPropSet)
        MaxLimit = windowExtent() - thickness();
    setHandleType(HandleType);
    fillDimpleGrids();
    // Cleared before Open so that the lists afterwards hold just what its handlers attached; if
    // that is nothing, the neighbours are searched.
    unAttachAllControls();
    if (QWidget* w = window(); w && w != m_watchedWindow) {
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
    Q_EMIT Open();
    if (attachedControl.isEmpty())
        attachNearbyControls();
    assignLimits();
    const int range = proportionMax - proportionMin;
    // The bar's place as a fraction of its range: at 200 between 12 and 600 it is 188 / 588, about
    // 0.32. It needs the limits worked out just above.
    proportionValue = range != 0 ? static_cast<double>(nearEdge(this) - proportionMin) / range : 0.0;
    proportionAtOpen = proportionValue;
    initializedSmartSplitter = true;
    initializingSmartSplitter = false;
}

void SmartSplitter::showEvent(QShowEvent* event)
{
    initializeSmartSplitter();
    QWidget::showEvent(event);
}

bool SmartSplitter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Close) {
        // The window may still refuse the close (an edit that could not be saved, "Don't
        // Quit"): the bar lets its controls go only once the window has really closed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Runs from the event queue, after the close has been decided; a window still
                // visible has refused it. The event itself is passed on untouched.
                if (m_watchedWindow && !m_watchedWindow->isVisible()) {
                    unAttachAllControls();
                    Q_EMIT Close();
                }
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- mouse ----------------------------------------------------------------------------------

void SmartSplitter::enterEvent(QEnterEvent* event)
{
    assignCursor();
    Q_EMIT MouseEnter();
    QWidget::enterEvent(event);
}

void SmartSplitter::mousePressEvent(QMouseEvent* event)
{
    // A concealed bar lets the press go on to its parent and starts no drag.
    if (conceal) {
        event->ignore();
        return;
    }
    initializeSmartSplitter();
    // Attached controls or the window may have changed size since the last drag, so the limits are
    // refreshed before moving.
    assignLimits();
    mouseDownTriggered = true;
    const QPoint p = event->position().toPoint();
    mouseDownX = p.x();
    mouseDownY = p.y();
    positionAtMouseDown = nearEdge(this);
    Q_EMIT MouseDown(p.x(), p.y());
    event->accept();
}

void SmartSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!mouseDownTriggered) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    // Measured from the grabbed point in the bar's own coordinates, which travel with it. Grabbed
    // at 3 with the pointer now at 10, the bar moves 7 and the same pointer place then reads 3
    // again. At a limit the difference stays, so the bar waits until the pointer comes back.
    const int distance = isVertical ? p.x() - mouseDownX : p.y() - mouseDownY;
    moveDistance(distance, false);
    Q_EMIT MouseDrag(p.x(), p.y());
}

void SmartSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    if (!mouseDownTriggered) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    // Without live dragging just the bar has moved so far; the controls now get the whole distance
    // since the press in one step.
    if (DisableLiveDrag) {
        const int distance = nearEdge(this) - positionAtMouseDown;
        adjustAttachedControls(distance, false);
        Q_EMIT Moved(distance);
    }
    // Cleared before the repaint, because drawHandle draws the drag outline while the flag is set.
    mouseDownTriggered = false;
    if (DisableLiveDrag)
        window()->update();
    Q_EMIT MouseUp(p.x(), p.y());
}

// ---- movement -------------------------------------------------------------------------------

void SmartSplitter::moveDistance(int distance, bool reapply)
{
    initializeSmartSplitter();
    if (MinLimit == 9999)
        MinLimit = 0;
    const int pos = nearEdge(this);
    if (reapply && StayProportional) {
        const int range = proportionMax - proportionMin;
        // With a range of 0 to 1000, a fraction of 0.25 and the bar at 200, the distance becomes
        // 50.
        distance = wholePixels(proportionMin + static_cast<double>(range) * proportionValue - pos);
    }

    // Below half the offset the bar snaps to the limit, above it to the full offset. With limit 0
    // and offset 60 a target of 25 gives 0 and one of 40 gives 60. StopAtMinOffset rules out the
    // first, so the bar stops at 60.
    const bool snapMin = pos + distance < MinLimit + MinLimitOffset / 2.0 || (atMinLimit && reapply);
    if (snapMin && !StopAtMinOffset) {
        atMinLimit = true;
        distance = MinLimit - pos;
    } else {
        atMinLimit = false;
        if (pos + distance < MinLimit + MinLimitOffset)
            distance = MinLimit + MinLimitOffset - pos;
    }

    // The mirror image at the far end: with limit 592 and offset 100 a target of 550 gives 592 and
    // one of 510 gives 492.
    const bool snapMax = pos + distance > MaxLimit - MaxLimitOffset / 2.0 || (atMaxLimit && reapply);
    if (snapMax && !StopAtMaxOffset) {
        atMaxLimit = true;
        distance = MaxLimit - pos;
    } else {
        atMaxLimit = false;
        if (pos + distance > MaxLimit - MaxLimitOffset)
            distance = MaxLimit - MaxLimitOffset - pos;
    }

    // A last clamp on the limits themselves. The maximum is tested second, so it wins should the
    // two ever cross.
    if (pos + distance < MinLimit)
        distance = MinLimit - pos;
    if (pos + distance > MaxLimit)
        distance = MaxLimit - pos;

    // An empty proportional range has no fraction: the bar counts as at its start.
    const int range = proportionMax - proportionMin;
    proportionValue = range != 0 ? qBound(0.0, static_cast<double>(pos - proportionMin + distance) / range, 1.0) : 0.0;

    if (distance != 0 || reapply) {
        // The bar moves first, because adjustAttachedControls reads its new place from it.
        setNear(this, pos + distance);
        // Without live dragging an ordinary move leaves the controls to the caller:
        // mouseReleaseEvent or setPosition. A reapply adjusts them at once but does not raise
        // Moved.
        if (!DisableLiveDrag) {
            adjustAttachedControls(distance, reapply);
            Q_EMIT Moved(distance);
        } else if (reapply) {
            adjustAttachedControls(distance, true);
        }
    }
}

// Lays everything out again, for instance after the window changed size. The distance is 0, yet
// with reapply set the attached controls are still checked.
void SmartSplitter::behave()
{
    initializeSmartSplitter();
    assignLimits();
    moveDistance(0, true);
}

// Not const, since asking before the first show sets the bar up.
int SmartSplitter::position()
{
    initializeSmartSplitter();
    return nearEdge(this);
}

double SmartSplitter::proportion()
{
    initializeSmartSplitter();
    return proportionValue;
}

void SmartSplitter::setPosition(int newPosition)
{
    initializeSmartSplitter();
    if (warningIfNonAttached(QStringLiteral("setPosition")))
        return;
    // The place reached can differ from the one asked for because of limits and snapping, so the
    // distance for the controls is measured afterwards.
    const int before = nearEdge(this);
    moveDistance(newPosition - before, false);
    if (DisableLiveDrag)
        adjustAttachedControls(nearEdge(this) - before, true);
}

void SmartSplitter::setProportion(const QVariant& value)
{
    initializeSmartSplitter();
    if (warningIfNonAttached(QStringLiteral("setProportion")))
        return;
    const int type = value.metaType().id();
    const bool isReal = type == QMetaType::Double || type == QMetaType::Float;
    if (showWarningsDialogs && !isReal) {
        const int asInt = value.toInt();
        // Whole numbers 0 and 1 are accepted as the two ends of the range. Other non-real values
        // are refused while warnings are on.
        if (asInt != 0 && asInt != 1) {
            Dialogs::message(QStringLiteral("The value type passed to the SmartSplitter '") + objectName() +
                                 QStringLiteral("' method 'setProportion' is not a single or double.") +
                                 QStringLiteral("\n\n") + kNotDouble,
                             QString(), this);
            return;
        }
    }
    proportionValue = value.toDouble();
    // A collapsed state would otherwise survive the reapply below and override the new fraction.
    atMinLimit = false;
    atMaxLimit = false;
    const bool stay = StayProportional;
    // moveDistance uses the fraction only while StayProportional is on, so it is switched on for
    // this one call and then put back.
    StayProportional = true;
    behave();
    StayProportional = stay;
}

void SmartSplitter::resetPosition()
{
    initializeSmartSplitter();
    if (StayProportional) {
        setProportion(proportionAtOpen);
        return;
    }
    // A bar locked to the far side keeps its distance from there: opened at 400 in a window of
    // 600, it goes to 500 once the window is 700.
    const bool lockFar = isVertical ? lockFlag(this, "LockRight", false) : lockFlag(this, "LockBottom", false);
    if (lockFar)
        setPosition(positionAtOpen + windowExtent() - windowSizeAtOpen);
    else
        setPosition(positionAtOpen);
}

void SmartSplitter::setConceal(bool b)
{
    initializeSmartSplitter();
    conceal = b;
    update();
}

void SmartSplitter::setDebug(bool b)
{
    if (b)
        Dialogs::message(QStringLiteral("SmartSplitter '") + objectName() + kNoDebugger, QString(), this);
}

// Also runs whenever the pointer enters, so a changed conceal or enabled state shows at the next
// entry.
void SmartSplitter::assignCursor()
{
    if (conceal || !isEnabled())
        unsetCursor();
    else
        setCursor(isVertical ? Qt::SplitHCursor : Qt::SplitVCursor);
}

// ---- limits ---------------------------------------------------------------------------------

void SmartSplitter::assignLimits()
{
    if (MinLimit == 9999)
        MinLimit = 0;
    if (minAttachedControl) {
        proportionMin = nearEdge(minAttachedControl) - thickness();
        if (!minLimitPropSet)
            MinLimit = proportionMin;
    }
    // With no control at the far end the maximum grows with the window: 592 becomes 692 when the
    // window goes from 600 to 700.
    if (!maxAttachedControl)
        proportionMax = MaxLimit + windowExtent() - windowSizeLast;
    else
        proportionMax = nearEdge(maxAttachedControl) + sizeOf(maxAttachedControl);
    if (!maxLimitPropSet)
        MaxLimit = proportionMax;
    // Updated last, so that the same growth is not added again on the next call.
    windowSizeLast = windowExtent();
}

// Sets the control whose near edge defines the minimum. With onlyWhenOuter it replaces the present
// one just when it starts earlier, which lets attach offer controls in whatever order they come.
void SmartSplitter::setMinAttachedControl(QWidget* control, bool onlyWhenOuter)
{
    initializeSmartSplitter();
    // A missing control has no edge: it never replaces the present one when only an outer
    // control may.
    if (!onlyWhenOuter || !minAttachedControl || (control && nearEdge(control) < nearEdge(minAttachedControl)))
        minAttachedControl = control;
}

void SmartSplitter::setMaxAttachedControl(QWidget* control, bool onlyWhenOuter)
{
    initializeSmartSplitter();
    if (!onlyWhenOuter || !maxAttachedControl ||
        (control && nearEdge(control) + sizeOf(control) > nearEdge(maxAttachedControl) + sizeOf(maxAttachedControl)))
        maxAttachedControl = control;
}

void SmartSplitter::setMinLimit(int n)
{
    initializeSmartSplitter();
    MinLimit = n;
    // Without this the next assignLimits could replace the given limit with the edge of the
    // attached control.
    minAttachedControl = nullptr;
}

void SmartSplitter::setMaxLimit(int n)
{
    initializeSmartSplitter();
    MaxLimit = n;
    // Releases the limit from the attached control; assignLimits still shifts it with the window
    // size unless a maximum was preset.
    maxAttachedControl = nullptr;
}

void SmartSplitter::setMinLimitOffset(int n)
{
    initializeSmartSplitter();
    MinLimitOffset = qMax(0, n);
}

void SmartSplitter::setMaxLimitOffset(int n)
{
    initializeSmartSplitter();
    MaxLimitOffset = qMax(0, n);
}

void SmartSplitter::setMinLimitOffset(QWidget* control)
{
    initializeSmartSplitter();
    if (!control)
        return;
    assignLimits();
    // Puts the stop at the control's far edge: a control from 20 to 120 and a minimum of 12 give
    // 108, and 12 + 108 = 120.
    MinLimitOffset = nearEdge(control) + sizeOf(control) - MinLimit;
}

void SmartSplitter::setMaxLimitOffset(QWidget* control)
{
    initializeSmartSplitter();
    if (!control)
        return;
    assignLimits();
    // The bar's thickness is added so that it stops before the control: with maximum 600, control
    // at 500 and thickness 8 the offset is 108, and the bar fills 492 to 500.
    MaxLimitOffset = MaxLimit - nearEdge(control) + thickness();
}

void SmartSplitter::setAttachedControlMinSizeVisible(QWidget* control, int size)
{
    const int i = attachedIndex(control);
    if (i < 0)
        return warningForControlNotAttached(control, QStringLiteral("setAttachedControlMinSizeVisible"));
    // Takes effect the next time the controls are adjusted.
    attachedControlMinSizeVisible[i] = size;
}

void SmartSplitter::setAttachedControlNormallyVisible(QWidget* control, bool value)
{
    const int i = attachedIndex(control);
    if (i < 0)
        return warningForControlNotAttached(control, QStringLiteral("setAttachedControlNormallyVisible"));
    attachedControlNormallyVisible[i] = value;
}

void SmartSplitter::setAttachedControlShouldCenter(QWidget* control, bool value)
{
    const int i = attachedIndex(control);
    if (i < 0)
        return warningForControlNotAttached(control, QStringLiteral("setAttachedControlShouldCenter"));
    attachedControlShouldCenter[i] = value;
    // Centring and resizing exclude each other, so switching one on switches the other off.
    if (value)
        attachedControlShouldResize[i] = false;
    assignLimits();
    // Distance 0 moves the others nowhere but centres this control right away.
    adjustAttachedControls(0, false);
}

void SmartSplitter::setAttachedControlShouldMove(QWidget* control, bool value)
{
    const int i = attachedIndex(control);
    if (i < 0)
        return warningForControlNotAttached(control, QStringLiteral("setAttachedControlShouldMove"));
    attachedControlShouldMove[i] = value;
}

void SmartSplitter::setAttachedControlShouldResize(QWidget* control, bool value)
{
    const int i = attachedIndex(control);
    if (i < 0)
        return warningForControlNotAttached(control, QStringLiteral("setAttachedControlShouldResize"));
    attachedControlShouldResize[i] = value;
    if (value)
        attachedControlShouldCenter[i] = false;
}

// Applies a bar movement to the attached controls. Expects the bar to be in its new place already
// and distance to be what it moved. Without reapply it then also lets attached parallel splitters
// lay themselves out.
void SmartSplitter::adjustAttachedControls(int distance, bool reapply)
{
    const int p = nearEdge(this);
    const int t = thickness();
    const int tolerance = isVertical ? 1 : 2;
    for (int i = 0; i < attachedControl.size(); ++i) {
        QWidget* c = attachedControl[i];
        if (!c)
            continue;
        int y = nearEdge(c);
        int s = sizeOf(c);
        const bool behind = attachedControlBehind[i];
        if (behind) {
            if (attachedControlShouldCenter[i]) {
                // The middle between the minimum plus the bar's thickness and the bar: minimum 12,
                // thickness 8, bar at 212 and size 40 give 12 + 4 + 100 - 20 = 96.
                y = wholePixels(MinLimit + t / 2.0 + (p - MinLimit) / 2.0 - s / 2.0);
            } else {
                if (attachedControlShouldMove[i])
                    y += distance;
                // A control before the bar grows with it: 180 wide and a move of 30 give 210.
                if (attachedControlShouldResize[i])
                    s += distance;
            }
        } else {
            if (attachedControlShouldCenter[i]) {
                y = wholePixels((p + t) + (MaxLimit - p - t) / 2.0 - s / 2.0);
            } else {
                // A control behind which the window continues moves and shrinks by the same
                // amount, so its far edge stays put: 208 to 600 becomes 238 to 600.
                if (attachedControlShouldMove[i])
                    y += distance;
                if (attachedControlShouldResize[i])
                    s -= distance;
            }
        }
        // isHidden tells whether the control itself was hidden, so the tests here also work while
        // its window or page is not shown.
        if (s < 1 && !c->isHidden())
            c->setVisible(false);
        if (s != sizeOf(c))
            setSize(c, s);
        if (y != nearEdge(c))
            setNear(c, y);

        bool mayShow = s >= 1 && s >= attachedControlMinSizeVisible[i];
        // A control that neither moves nor resizes can be run over by the bar; it is hidden once
        // the overlap exceeds the tolerance. With a vertical bar covering up to 203, a control
        // starting at 200 goes.
        if (!attachedControlShouldMove[i] && !attachedControlShouldResize[i]) {
            if (!behind && y < p + t - tolerance)
                mayShow = false;
            if (behind && p + tolerance < y + s)
                mayShow = false;
        }
        // Controls reaching outside their container are hidden, which also happens when the
        // container has collapsed to a size below 0. Splitters are exempt.
        if (!qobject_cast<SmartSplitter*>(c)) {
            if (QWidget* parent = logicalParent(c)) {
                const QRect cr = windowRect(c);
                const QRect pr = windowRect(parent);
                if (cr.x() < pr.x() || pr.x() + pr.width() < cr.x() + cr.width() || cr.y() < pr.y() ||
                    pr.y() + pr.height() < cr.y() + cr.height())
                    mayShow = false;
            }
        }
        if (mayShow) {
            // A control that was hidden when it was attached stays hidden unless
            // setAttachedControlNormallyVisible says otherwise.
            if (c->isHidden() && attachedControlNormallyVisible[i])
                c->setVisible(true);
        } else if (!c->isHidden()) {
            c->setVisible(false);
        }
    }
    // The neighbours' behave() comes back here with reapply set and stops at this point, so two
    // splitters attached to each other do not call one another endlessly.
    if (reapply)
        return;
    for (int i = 0; i < attachedControl.size(); ++i) {
        auto* other = qobject_cast<SmartSplitter*>(attachedControl[i].data());
        if (other && other != this) {
            other->initializeSmartSplitter();
            if (other->isVertical == isVertical)
                other->behave();
        }
    }
}

// ---- attaching ------------------------------------------------------------------------------

void SmartSplitter::attach(QWidget* control)
{
    initializeSmartSplitter();
    if (!control || control == this || kindOf(control) == Kind::LineShape)
        return;
    QWidget* parent = logicalParent(control);
    bool parentAttached = false;
    for (const auto& entry : attachedControl) {
        if (entry && entry == parent)
            parentAttached = true;
        if (entry == control) {
            if (showWarningsDialogs)
                Dialogs::message(QStringLiteral("The control '") + control->objectName() +
                                     QStringLiteral("' is already attached to smartSplitter '") + objectName() +
                                     QStringLiteral("'.   This attach request will be ignored."),
                                 QString(), this);
            return;
        }
    }
    // All seven lists must grow together, as the same index is used in each of them.
    attachedControl.append(control);
    attachedControlNormallyVisible.append(!control->isHidden());
    attachedControlShouldCenter.append(false);
    attachedControlMinSizeVisible.append(suggestMinSizeControlShouldBeVisible(control));

    // The side is decided once, by the near edges at this moment, and is not worked out again when
    // the bar moves.
    const bool before = nearEdge(control) < nearEdge(this);
    bool move = false;
    bool resize = false;
    if (before) {
        if (!parentAttached) {
            resize = suggestWhetherControlShouldResize(control);
        } else {
            const int farEdge = nearEdge(control) + sizeOf(control);
            const int parentFar = nearEdge(parent) + sizeOf(parent);
            // A child of an attached container stretches only if its far edge lies within 4 pixels
            // of the container's: for a container ending at 200 a child ending at 197 may, one
            // ending at 190 does not.
            resize = qAbs(farEdge - parentFar) < 5 ? suggestWhetherControlShouldResize(control) : false;
        }
    } else if (!parentAttached) {
        move = true;
        resize = suggestWhetherControlShouldResize(control);
    }
    attachedControlBehind.append(before);
    attachedControlShouldMove.append(move);
    attachedControlShouldResize.append(resize);
    if (before)
        setMinAttachedControl(control, true);
    else
        setMaxAttachedControl(control, true);

    const int s = suggestOffsetSizeForControl(control);
    // The largest suggestion among the controls on this side becomes the offset, unless one was
    // preset.
    if (before && !minLimitOffsetPropSet)
        MinLimitOffset = qMax(MinLimitOffset, s);
    if (!before && !maxLimitOffsetPropSet)
        MaxLimitOffset = qMax(MaxLimitOffset, s);

    // Children are attached after their container, so that the recursive call finds it in the list
    // and treats them as embedded.
    if (!doNotAttachEmbeddedControls && controlCommonlyHasEmbeddedControls(control))
        for (QWidget* child : windowControls())
            if (logicalParent(child) == control)
                attach(child);
}

// Attaches the controls in the same container, and on the same page, that lie alongside the bar
// and nearly touch it. The bar itself is among the candidates, but attach ignores it.
void SmartSplitter::attachNearbyControls()
{
    initializeSmartSplitter();
    QWidget* myParent = logicalParent(this);
    const Kind parentKind = kindOf(myParent);
    const bool onPages = myParent && (parentKind == Kind::TabPanel || parentKind == Kind::PagePanel);
    const QRect bar = windowRect(this);
    for (QWidget* c : windowControls()) {
        if (logicalParent(c) != myParent)
            continue;
        if (onPages && tabPanelIndex(c) != tabPanelIndex(this))
            continue;
        const QRect r = windowRect(c);
        const int b1 = isVertical ? bar.y() : bar.x();
        const int b2 = b1 + (isVertical ? bar.height() : bar.width());
        const int c1 = isVertical ? r.y() : r.x();
        const int c2 = c1 + (isVertical ? r.height() : r.width());
        // Compares extents along the bar with 5 pixels of slack: the control begins beside the
        // bar, ends beside it, or spans its whole length.
        const bool overlaps =
            (b1 - 5 < c1 && c1 < b2 + 5) || (b1 - 5 < c2 && c2 < b2 + 5) || (c1 - 5 < b1 && b2 < c2 + 5);
        const int barNear = isVertical ? bar.x() : bar.y();
        const int barFar = barNear + (isVertical ? bar.width() : bar.height());
        const int cNear = isVertical ? r.x() : r.y();
        const int cFar = cNear + (isVertical ? r.width() : r.height());
        // A gap or overlap of up to 4 pixels counts as touching: for a bar from 200 to 208 a
        // control ending at 197 does, one starting at 213 does not.
        const bool touches = qAbs(barNear - cFar) < 5 || qAbs(barFar - cNear) < 5;
        if (overlaps && touches)
            attach(c);
    }
}

void SmartSplitter::unAttach(QWidget* control, bool suppressWarning)
{
    const int i = attachedIndex(control);
    if (i < 0) {
        if (!suppressWarning)
            warningForControlNotAttached(control, QStringLiteral("unAttach"));
        return;
    }
    // The same index leaves all seven lists; missing one would shift the flags of the controls
    // that follow.
    attachedControl.removeAt(i);
    attachedControlBehind.removeAt(i);
    attachedControlMinSizeVisible.removeAt(i);
    attachedControlNormallyVisible.removeAt(i);
    attachedControlShouldCenter.removeAt(i);
    attachedControlShouldMove.removeAt(i);
    attachedControlShouldResize.removeAt(i);
    if (controlCommonlyHasEmbeddedControls(control))
        for (QWidget* child : windowControls())
            if (logicalParent(child) == control)
                unAttach(child, true);
}

void SmartSplitter::unAttachAllControls()
{
    attachedControl.clear();
    attachedControlBehind.clear();
    attachedControlMinSizeVisible.clear();
    attachedControlNormallyVisible.clear();
    attachedControlShouldCenter.clear();
    attachedControlShouldMove.clear();
    attachedControlShouldResize.clear();
    // Released too, so that assignLimits no longer measures controls that are not attached.
    minAttachedControl = nullptr;
    maxAttachedControl = nullptr;
}

bool SmartSplitter::controlCommonlyHasEmbeddedControls(const QWidget* control) const
{
    switch (kindOf(control)) {
    case Kind::TabPanel:
    case Kind::PagePanel:
    case Kind::GroupBox:
    case Kind::Canvas:
    case Kind::Rectangle:
    case Kind::EditField:
    case Kind::ListBox:
        return true;
    default:
        return false;
    }
}

// Gives the size along the drag direction below which a control is hidden. Check boxes, pop-ups
// and edit fields matter just for a vertical bar, which changes their width; for a horizontal bar
// they get the 2 of the remaining kinds.
int SmartSplitter::suggestMinSizeControlShouldBeVisible(const QWidget* control) const
{
    switch (kindOf(control)) {
    case Kind::ListBox:
        return 20;
    case Kind::CheckBox:
    case Kind::RadioButton:
        if (isVertical)
            return 18;
        break;
    case Kind::EditField:
        if (isVertical)
            return 20;
        break;
    case Kind::PopupMenu:
        if (isVertical)
            return 18;
        break;
    case Kind::GroupBox:
    case Kind::PagePanel:
    case Kind::TabPanel:
        return 28;
    default:
        break;
    }
    return 2;
}

namespace {

bool isMultiLine(const QWidget* c)
{
    // Asked first, since this class knows its own mode, while the test below answers true for a
    // whole family of editors.
    if (auto* area = qobject_cast<const TextAreaUndoable*>(c))
        return area->MultiLine();
    if (qobject_cast<const QPlainTextEdit*>(c) || qobject_cast<const QTextEdit*>(c))
        return true;
    if (auto* label = qobject_cast<const QLabel*>(c))
        return label->wordWrap();
    return false;
}

bool hasScrollBar(const QWidget* c, Qt::Orientation orientation)
{
    auto* area = qobject_cast<const QAbstractScrollArea*>(c);
    if (!area)
        return false;
    const Qt::ScrollBarPolicy policy =
        orientation == Qt::Horizontal ? area->horizontalScrollBarPolicy() : area->verticalScrollBarPolicy();
    // Looks at the policy and not at the screen: a bar shown as needed counts even while it is
    // hidden.
    return policy != Qt::ScrollBarAlwaysOff;
}

} // namespace

// Suggests how much room a control should keep before the bar snaps shut. A vertical bar leaves an
// edit field 80 with a vertical scroll bar and 60 without; a single-line field beside a horizontal
// bar gets 30.
int SmartSplitter::suggestOffsetSizeForControl(const QWidget* control) const
{
    switch (kindOf(control)) {
    case Kind::TabPanel:
        return 140;
    case Kind::GroupBox:
    case Kind::PagePanel:
        return 100;
    case Kind::ListBox:
        if (isVertical)
            return 86;
        if (hasScrollBar(control, Qt::Horizontal))
            return 66;
        break;
    case Kind::EditField:
        if (isVertical)
            return hasScrollBar(control, Qt::Vertical) ? 80 : 60;
        if (isMultiLine(control) && hasScrollBar(control, Qt::Horizontal))
            return 46;
        break;
    case Kind::CheckBox:
    case Kind::RadioButton:
        if (isVertical)
            return 60;
        break;
    case Kind::PopupMenu:
    case Kind::StaticText:
        if (isVertical)
            return 40;
        break;
    default:
        break;
    }
    return 30;
}

bool SmartSplitter::suggestWhetherControlShouldResize(const QWidget* control) const
{
    if (auto* other = qobject_cast<const SmartSplitter*>(control))
        if (isVertical == (other->width() < other->height()))
            return false;
    // Locked on both sides means stretching. The near lock defaults to true and the far one to
    // false, so setting LockBottom, or LockRight for a vertical bar, is enough.
    if (!isVertical && lockFlag(control, "LockTop", true) && lockFlag(control, "LockBottom", false))
        return true;
    if (isVertical && lockFlag(control, "LockLeft", true) && lockFlag(control, "LockRight", false))
        return true;
    const Kind kind = kindOf(control);
    switch (kind) {
    case Kind::Separator:
    case Kind::Rectangle:
    case Kind::Placard:
    case Kind::ImageWell:
    case Kind::Canvas:
    case Kind::ListBox:
        return true;
    case Kind::EditField:
        if (isVertical || isMultiLine(control))
            return true;
        break;
    case Kind::StaticText:
        if (!isVertical && isMultiLine(control))
            return true;
        break;
    case Kind::PopupMenu:
        if (isVertical)
            return true;
        break;
    case Kind::GroupBox:
    case Kind::PagePanel:
    case Kind::TabPanel:
        return true;
    default:
        break;
    }
    return false;
}

void SmartSplitter::warningForControlNotAttached(const QWidget* control, const QString& methodName)
{
    if (!showWarningsDialogs)
        return;
    QString text;
    if (!control)
        text = QStringLiteral("The control passed to the SmartSplitter '") + objectName() +
               QStringLiteral("' method '") + methodName + QStringLiteral("' is NIL.") + QStringLiteral("\n\n") +
               QStringLiteral("Don't go calling this method with nonexistent controls!");
    else
        text = QStringLiteral("The control '") + control->objectName() +
               QStringLiteral("' passed to the SmartSplitter '") + objectName() + QStringLiteral("' method '") +
               methodName + QStringLiteral("' has not been attached.") + QStringLiteral("\n\n") +
               QStringLiteral("Control must be attached BEFORE calling this method.");
    Dialogs::message(text, QString(), this);
}

// Returns true when nothing is attached, and the caller must then stop; switching the dialogs off
// silences the message but not the refusal.
bool SmartSplitter::warningIfNonAttached(const QString& methodName)
{
    if (!attachedControl.isEmpty())
        return false;
    if (showWarningsDialogs)
        Dialogs::message(QStringLiteral("SmartSplitter '") + objectName() + QStringLiteral("' method '") + methodName +
                             QStringLiteral("' WARNING:") + QStringLiteral("\n\n") + kAttachFirst,
                         QString(), this);
    return true;
}

// ---- drawing --------------------------------------------------------------------------------

void SmartSplitter::setGreys()
{
    colorLight = grey(backgroundDark ? 0.58 : 0.75);
    colorLightDisabled = grey(backgroundDark ? 0.63 : 0.87);
    colorMedium = grey(backgroundDark ? 0.50 : 0.62);
    colorMediumDisabled = grey(backgroundDark ? 0.55 : 0.82);
    colorDark = grey(backgroundDark ? 0.42 : 0.55);
    colorDarkDisabled = grey(backgroundDark ? 0.50 : 0.70);
}

// Fills two 5 by 5 grids that use indexes 1 to 5, row by row: entry 7 goes to column 2, row 2.
// Percentages become fractions times the factor, so 100 turns into 1.1 and is clamped when drawn,
// and -1 stays negative.
void SmartSplitter::fillDimpleGrids()
{
    const double factor = backgroundDark ? 1.0 : 1.1;
    const auto fill = [factor](double grid[6][6], const QString& text) {
        const QStringList fields = text.split(QLatin1Char(','));
        for (int k = 1; k <= 25 && k <= fields.size(); ++k) {
            const int column = (k - 1) % 5 + 1;
            const int row = (k - 1) / 5 + 1;
            grid[column][row] = fields[k - 1].trimmed().toInt() / 100.0 * factor;
        }
    };
    fill(dimplePixelValue,
         QStringLiteral(
             "-1, 49, 9, 48, -1, 48, 2, 22, 29, 56, 11, 37, 64, 75, 65, 57, 64, 100, 100, 83, -1, 75, 96, 84, -1"));
    fill(dimplePixelValueDisabled,
         QStringLiteral(
             "-1, 62, 42, 62, -1, 61, 38, 48, 51, 65, 44, 57, 71, 76, 72, 67, 70, 88, 89, 80, -1, 77, 87, 81, -1"));
}

void SmartSplitter::setHandleType(int style)
{
    initializeSmartSplitter();
    switch (style) {
    case 1:
        handleDimple = false, handleLarge = false, handleCount = 3;
        break;
    case 2:
        handleDimple = false, handleLarge = true, handleCount = 2;
        break;
    case 3:
        handleDimple = true, handleLarge = false, handleCount = 3;
        break;
    case 4:
        handleDimple = true, handleLarge = true, handleCount = 1;
        break;
    // Chooses by size: a bar 8 thick gets two small lines, one of 10 to 12 three, and one at least
    // 13 thick and 121 long two large ones.
    case 0: {
        handleDimple = false; // no metal window frame on this platform
        handleLarge = false;
        const int thick = isVertical ? width() : height();
        const int length = isVertical ? height() : width();
        if (!handleDimple) {
            handleCount = 3;
            if (thick >= 13 && length >= 121) {
                handleLarge = true;
                handleCount = 2;
            } else if (thick < 10) {
                handleCount = 2;
            }
        } else {
            handleCount = 3;
            if (thick >= 6 && length >= 21) {
                handleLarge = true;
                handleCount = 1;
            }
        }
        break;
    }
    default:
        // An unknown style gives a count of 0, with which drawHandle draws no grip.
        handleCount = 0;
    }
    update();
}

bool SmartSplitter::drawsActive() const
{
    // Before set-up the bar is drawn as active, whatever the window's state.
    return (window()->isActiveWindow() && isEnabled()) || !initializedSmartSplitter;
}

void SmartSplitter::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    drawHandle(g);
    // Raised after the handle, so listeners paint over it. The painter lives just for this call
    // and must not be kept.
    Q_EMIT Paint(&g);
}

void SmartSplitter::drawHandle(QPainter& g)
{
    if (conceal)
        return;
    const int cx = wholePixels(width() / 2.0);
    const int cy = wholePixels(height() / 2.0);
    if (DisableLiveDrag && mouseDownTriggered) {
        const int top = nearEdge(this);
        const int t = top < 0 ? top : 0;
        g.fillRect(1, t + 1, width() - 2, height() - t - 2, palette().color(QPalette::Window));
        const QColor m = colorMedium;
        g.fillRect(0, t, width(), 1, m);
        g.fillRect(0, height() - 1, width(), 1, m);
        g.fillRect(0, t, 1, height() - t, m);
        g.fillRect(width() - 1, t, 1, height() - t, m);
    }
    double s;
    if (!handleDimple)
        s = handleLarge ? 1.5 : 1;
    else
        s = handleLarge ? 5 : 3;
    // Spreads the marks evenly around the centre: three small lines land at -2, 0 and 2, two at -1
    // and 1. For two large lines the start -1.5 is cut to -1, which gives -1 and 2.
    for (int i = wholePixels(s - handleCount * s); i <= handleCount * s; i = wholePixels(i + 2 * s)) {
        if (!handleDimple) {
            if (isVertical)
                drawBar(g, cx + i, cy);
            else
                drawBar(g, cx, cy + i);
        } else {
            // Dimples are lined up along the bar, whereas the lines above lie side by side across
            // it.
            if (isVertical)
                drawDimple(g, cx, cy - i);
            else
                drawDimple(g, cx - i, cy);
        }
    }
}

void SmartSplitter::drawBar(QPainter& g, int x, int y)
{
    // Half the length without the middle pixel: 5 gives lines of 11 pixels, 9 gives 19.
    const int h = handleLarge ? 9 : 5;
    const bool active = drawsActive();
    const QColor light = active ? colorLight : colorLightDisabled;
    const QColor medium = active ? colorMedium : colorMediumDisabled;
    const QColor dark = active ? colorDark : colorDarkDisabled;
    if (!isVertical) {
        if (!handleLarge) {
            g.fillRect(x - h, y, 2 * h + 1, 1, dark);
        } else {
            // A large mark is a groove: a light line beside a medium one, closed by medium pixels
            // at both ends.
            g.fillRect(x - h, y, 2 * h + 1, 1, light);
            g.fillRect(x - h, y - 1, 2 * h + 1, 1, medium);
            g.fillRect(x - h, y - 1, 1, 2, medium);
            g.fillRect(x + h, y - 1, 1, 2, medium);
        }
    } else {
        if (!handleLarge) {
            g.fillRect(x, y - h, 1, 2 * h + 1, dark);
        } else {
            g.fillRect(x, y - h, 1, 2 * h + 1, light);
            g.fillRect(x - 1, y - h, 1, 2 * h + 1, medium);
            g.fillRect(x - 1, y - h, 2, 1, medium);
            g.fillRect(x - 1, y + h, 2, 1, medium);
        }
    }
}

void SmartSplitter::drawDimple(QPainter& g, int x, int y)
{
    g.setRenderHint(QPainter::Antialiasing, false);
    if (!handleLarge) {
        const bool lighter = (!window()->isActiveWindow() && isEnabled()) || !initializedSmartSplitter;
        const double a = lighter ? 0.2 : 0;
        // Fills the whole 3 by 3 square first; the five pixels drawn next overwrite all but its
        // corners.
        g.fillRect(x - 1, y - 1, 3, 3, grey((backgroundDark ? 0.68 : 0.8) + a));
        g.fillRect(x - 1, y, 1, 1, grey(0.44 + a));
        g.fillRect(x, y - 1, 1, 1, grey(0.44 + a));
        g.fillRect(x, y + 1, 1, 1, grey(0.6 + a));
        g.fillRect(x + 1, y, 1, 1, grey(0.6 + a));
        g.fillRect(x, y, 1, 1, grey(0.3 + a));
        return;
    }
    const bool active = drawsActive();
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 5; ++c) {
            const double v = active ? dimplePixelValue[c][r] : dimplePixelValueDisabled[c][r];
            // Negative entries are left out, so the bar's background shows through there. Indexes
            // 1 to 5 cover x - 2 to x + 2.
            if (v >= 0)
                g.fillRect(x - 3 + c, y - 3 + r, 1, 1, grey(v));
        }
}
