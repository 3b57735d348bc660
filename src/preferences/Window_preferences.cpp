#include "preferences/Window_preferences.h"

#include "platform/Dialogs.h"

Window_preferences::Window_preferences(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Preferences"));
}

void Window_preferences::ShowModalWithin(QWidget* parent)
{
    Dialogs::Shown record;
    record.kind = QStringLiteral("Window_preferences");
    record.title = QStringLiteral("Preferences");
    record.sheet = parent != nullptr;
    Dialogs::custom(record, [parent] {
        Window_preferences w(parent);
        return QVariant(w.exec());
    });
}
