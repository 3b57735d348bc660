#pragma once

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QObject>

// A text that the program proposes in a field, one that the user has not edited since it was
// set, is selected whenever the field takes the focus (as the window opens, from the program, by
// the keyboard), so that what the user types replaces it. A click places the caret as ever.
namespace ProposedText {

inline void selectOnFocus(QLineEdit* field)
{
    class Selector : public QObject
    {
    public:
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::FocusIn) {
                auto* field = static_cast<QLineEdit*>(watched);
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && !field->isModified())
                    field->selectAll();
            }
            return QObject::eventFilter(watched, event);
        }
    };
    field->installEventFilter(new Selector(field));
}

} // namespace ProposedText
