#pragma once

#include <QAccessible>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

// Names and roles for assistive technology of the controls that draw themselves. A control of
// a registered class gets an interface built from its description; the parts it draws (the
// segments of the sub-toolbar, the help icon and button of a title band) are its children, each
// with its role, name, value, place and action.
namespace DrawnAccessibility {

struct Part
{
    QAccessible::Role role = QAccessible::PushButton;
    QString name;
    QString value;
    QString description;
    QRect rect; // in the control's coordinates
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    // What activating the part does (a click, or opening its menu); none for a text.
    std::function<void()> press;
};

struct Description
{
    QAccessible::Role role = QAccessible::Client;
    // The control's own name when no accessible name was set on it, its value and description.
    std::function<QString()> name;
    std::function<QString()> value;
    std::function<QString()> description;
    // What activating the control does; none when only its parts act.
    std::function<void()> press;
    // The parts drawn now, first among the control's children.
    std::function<QList<Part>()> parts;
};

// Every widget whose class (by its meta-object's class name) is `className` gets its interface
// from `describe`, called once per widget. Registering a class again does nothing.
void Register(const char* className, const std::function<Description(QWidget*)>& describe);

// Gives this one widget (a canvas that draws a text) the role; its name is its accessible name.
void SetRole(QWidget* widget, QAccessible::Role role);

} // namespace DrawnAccessibility
