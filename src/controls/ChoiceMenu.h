#pragma once

#include <QPoint>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace ChoiceMenu {

// Shows a pop-up menu of the entries at the global point and waits until it closes. The entry
// at `checked` carries the check mark (none does when it is out of range) and is highlighted as
// the menu opens, the first entry when none is checked, so that the arrow keys go on from the
// current choice. Returns the chosen entry's index, an invalid QVariant when none was chosen.
QVariant exec(QWidget* parent, const QStringList& entries, int checked, const QPoint& at);

} // namespace ChoiceMenu
