/*
 * Builds a checkable menu whose actions carry their entry index as data, so the choice comes back
 * as a number and not as text.
 */
#include "controls/ChoiceMenu.h"

#include "platform/LiteralCaption.h"

#include <QAction>
#include <QMenu>

namespace ChoiceMenu {

QVariant exec(QWidget* parent, const QStringList& entries, int checked, const QPoint& at)
{
    QMenu menu(parent);
    for (int i = 0; i < entries.size(); ++i) {
        QAction* action = menu.addAction(LiteralCaption(entries.at(i)));
        action->setData(i);
        action->setCheckable(true);
        action->setChecked(i == checked);
    }
    // An empty list gives a null action here, so nothing is highlighted.
    menu.setActiveAction(menu.actions().value(checked >= 0 && checked < entries.size() ? checked : 0));
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data() : QVariant();
}

} // namespace ChoiceMenu
