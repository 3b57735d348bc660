#include "isolate/Window_template.h"

#include "platform/Dialogs.h"

Window_template::Window_template(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Template"));
}

void Window_template::ShowSheet(QWidget* parent)
{
    Dialogs::Shown record;
    record.kind = QStringLiteral("Window_template");
    record.title = QStringLiteral("Template");
    record.sheet = true;
    Dialogs::custom(record, [parent] {
        Window_template w(parent);
        w.setWindowModality(Qt::WindowModal);
        return QVariant(w.exec());
    });
}
