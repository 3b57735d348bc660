#include "preferences/Window_update.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

QPointer<Window_update> Window_update::s_instance;

Window_update::Window_update(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Software Update"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    SttNewInfo = new QLabel(this);
    EdfDesc = new QPlainTextEdit(this);
    EdfDesc->setReadOnly(true);
    layout->addWidget(SttNewInfo);
    layout->addWidget(EdfDesc);
}

Window_update* Window_update::instance()
{
    if (!s_instance)
        s_instance = new Window_update;
    return s_instance;
}

Window_update* Window_update::existing()
{
    return s_instance.data();
}
