/*
 * Builds Qt accessibility interfaces for widgets that paint their own content. Register and
 * SetRole store what is known about a class or a single widget, and both make sure the factory is
 * installed; when Qt asks for an interface, the factory looks at the widget's role first and at
 * the registered classes second. A ControlInterface answers from its description and hands out a
 * PartInterface for each drawn part. The parts are asked for anew on each query, so the answers
 * follow what the control reports at that moment.
 */
#include "controls/DrawnAccessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

namespace DrawnAccessibility {

namespace {

// The dynamic property through which SetRole passes a widget's role to factory().
const char* const kRoleProperty = "drawnAccessibleRole";

QHash<QString, std::function<Description(QWidget*)>>& registry()
{
    // Created on the first call, so a registration made during static initialisation elsewhere
    // finds the table ready.
    static QHash<QString, std::function<Description(QWidget*)>> classes;
    return classes;
}

// The action that activating an element of the role performs.
QString pressActionOf(QAccessible::Role role)
{
    return role == QAccessible::ComboBox || role == QAccessible::ButtonMenu
               ? QAccessibleActionInterface::showMenuAction()
               : QAccessibleActionInterface::pressAction();
}

class ControlInterface;

// One drawn part of a control, found by its place in the control's list of parts.
class PartInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // Holds a place in the list and no copy of the part. The control pointer stays usable because
    // the control's interface deletes its part interfaces in its own destructor.
    PartInterface(ControlInterface* control, int index) : m_control(control), m_index(index) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return part().role; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Offered by whether the part has an action at all; a disabled part keeps the action
        // interface but lists no action names.
        if (type == QAccessible::ActionInterface && part().press)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        const Part p = part();
        return p.press && p.enabled ? QStringList{pressActionOf(p.role)} : QStringList();
    }
    void doAction(const QString& name) override
    {
        // The local copy keeps the function alive while it runs, even if the action makes the
        // control rebuild its parts.
        const Part p = part();
        if (p.press && p.enabled && name == pressActionOf(p.role))
            p.press();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    Part part() const;

    ControlInterface* m_control;
    int m_index;
};

class ControlInterface : public QAccessibleWidget
{
public:
    ControlInterface(QWidget* widget, Description description)
        : QAccessibleWidget(widget, description.role), m_description(std::move(description))
    {
    }
    ~ControlInterface() override
    {
        // The part interfaces were registered with Qt under an id and point back to this object,
        // so they have to go with it.
        for (QAccessible::Id id : std::as_const(m_parts))
            QAccessible::deleteAccessibleInterface(id);
    }

    QList<Part> parts() const { return m_description.parts ? m_description.parts() : QList<Part>(); }

    QString text(QAccessible::Text t) const override
    {
        // A name or description set on the widget itself wins; the described one fills in only
        // when that is empty.
        const auto own = [](const QString& set, const std::function<QString()>& described) {
            return set.isEmpty() && described ? described() : set;
        };
        switch (t) {
        case QAccessible::Name:
            return own(widget()->accessibleName(), m_description.name);
        case QAccessible::Description:
            return own(widget()->accessibleDescription(), m_description.description);
        case QAccessible::Value:
            return m_description.value ? m_description.value() : QString();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return int(parts().size()) + QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        // Drawn parts come first and real child widgets follow. With two parts, index 2 is the
        // first child widget; indexOfChild adds the same offset back.
        const int drawn = int(parts().size());
        if (index < 0)
            return nullptr;
        if (index < drawn)
            return part(index);
        return QAccessibleWidget::child(index - drawn);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int drawn = int(parts().size());
        // Compares with the interfaces already handed out. One whose place is past the end of a
        // list that has since become shorter is no longer a child and gives -1.
        for (auto it = m_parts.constBegin(); it != m_parts.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < drawn ? it.key() : -1;
        const int index = QAccessibleWidget::indexOfChild(child);
        return index < 0 ? -1 : index + drawn;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Qt passes screen coordinates, while part rectangles are in the control's own. Where
        // parts overlap, the first in the list wins.
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        const QList<Part> drawn = parts();
        for (int i = 0; i < drawn.size(); ++i)
            if (drawn.at(i).rect.contains(local))
                return part(i);
        return QAccessibleWidget::childAt(x, y);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // The described action goes in front of those the base class offers; a disabled widget
        // does not list it, and doAction applies the same test.
        if (m_description.press && widget()->isEnabled())
            names.prepend(pressActionOf(role()));
        return names;
    }
    void doAction(const QString& name) override
    {
        if (m_description.press && widget()->isEnabled() && name == pressActionOf(role()))
            m_description.press();
        else
            QAccessibleWidget::doAction(name);
    }

    QWidget* control() const { return widget(); }

private:
    QAccessibleInterface* part(int index) const
    {
        // One interface per place, made on first request and reused, so that repeated queries
        // return the same object. The cache is mutable because child() and childAt() are const.
        auto it = m_parts.constFind(index);
        if (it != m_parts.constEnd())
            return QAccessible::accessibleInterface(it.value());
        auto* created = new PartInterface(const_cast<ControlInterface*>(this), index);
        m_parts.insert(index, QAccessible::registerAccessibleInterface(created));
        return created;
    }

    Description m_description;
    mutable QHash<int, QAccessible::Id> m_parts;
};

bool PartInterface::isValid() const
{
    // A part interface outlasts the part it was made for: when the list shrinks from three to two,
    // the one at index 2 turns invalid, and it is valid again if the list grows back.
    return m_control->isValid() && m_index < m_control->parts().size();
}

QWindow* PartInterface::window() const
{
    return m_control->window();
}

QAccessibleInterface* PartInterface::parent() const
{
    return m_control;
}

Part PartInterface::part() const
{
    // A place outside the list, or a control that is gone, yields a default Part with empty texts,
    // a null rectangle and no action, so callers need no check of their own.
    return m_control->isValid() ? m_control->parts().value(m_index) : Part();
}

QString PartInterface::text(QAccessible::Text t) const
{
    const Part p = part();
    switch (t) {
    case QAccessible::Name:
        return p.name;
    case QAccessible::Value:
        return p.value;
    case QAccessible::Description:
        return p.description;
    default:
        return QString();
    }
}

QRect PartInterface::rect() const
{
    const Part p = part();
    QWidget* w = m_control->control();
    if (!w || p.rect.isNull())
        return QRect();
    // Only the corner is mapped to the screen; the size is carried over unchanged.
    return QRect(w->mapToGlobal(p.rect.topLeft()), p.rect.size());
}

QAccessible::State PartInterface::state() const
{
    const Part p = part();
    QAccessible::State s;
    // Visibility is the control's, since a part has none of its own. A part without an action is
    // reported as read-only.
    s.invisible = !m_control->control() || !m_control->control()->isVisible();
    s.disabled = !p.enabled;
    s.checkable = p.checkable;
    s.checked = p.checked;
    s.readOnly = !p.press;
    s.hasPopup = p.role == QAccessible::ComboBox || p.role == QAccessible::ButtonMenu;
    return s;
}

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // A null result tells Qt that this factory has nothing for the object, and Qt goes on looking
    // elsewhere.
    if (!widget)
        return nullptr;
    // Comes before the class lookup, so a role set on one widget overrides the description
    // registered for its class.
    const QVariant role = widget->property(kRoleProperty);
    if (role.isValid())
        return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
    const auto it = registry().constFind(className);
    if (it == registry().constEnd())
        return nullptr;
    return new ControlInterface(widget, it.value()(widget));
}

void installFactory()
{
    // The static initialiser runs once however often this is called, so both entry points may call
    // it freely.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void Register(const char* className, const std::function<Description(QWidget*)>& describe)
{
    installFactory();
    if (!registry().contains(QLatin1String(className)))
        registry().insert(QLatin1String(className), describe);
}

void SetRole(QWidget* widget, QAccessible::Role role)
{
    // The role is read when the widget's interface is built; setting it later does not alter an
    // interface that already exists.
    installFactory();
    widget->setProperty(kRoleProperty, int(role));
}

} // namespace DrawnAccessibility
