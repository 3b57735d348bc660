#include "online/Window_sync.h"

#include "app/App.h"
#include "online/SyncShared.h"
#include "platform/Dialogs.h"

QPointer<Window_sync> Window_sync::s_open;

Window_sync::Window_sync(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Online Sync"));
    App::SyncWindowOpened = true;
    s_open = this;
}

Window_sync::~Window_sync()
{
    App::SyncWindowOpened = false;
}

void Window_sync::ShowModal(QWidget* parent)
{
    Dialogs::Shown record;
    record.kind = QStringLiteral("Window_sync");
    record.title = QStringLiteral("Online Sync");
    Dialogs::custom(record, [parent] {
        Window_sync w(parent);
        SyncShared::AutoSelectMode = 0;
        return QVariant(w.exec());
    });
}

void Window_sync::CloseOpen()
{
    if (s_open)
        s_open->reject();
}
