#include "security/Window_setpass.h"

#include "platform/Dialogs.h"

Window_setpass::Window_setpass(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set Password"));
}

void Window_setpass::ShowModalWithin(QWidget* parent)
{
    Dialogs::Shown record;
    record.kind = QStringLiteral("Window_setpass");
    record.title = QStringLiteral("Set Password");
    record.sheet = parent != nullptr;
    Dialogs::custom(record, [parent] {
        Window_setpass w(parent);
        return QVariant(w.exec());
    });
}
