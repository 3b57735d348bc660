#include "modules/Window_modules.h"

#include "app/Window_main.h"
#include "modules/ModController.h"
#include "modules/ModData.h"
#include "platform/Dialogs.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

Window_modules::Window_modules(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Modules Setting"));
    LstModules = new QListWidget(this);
    LstModules->setObjectName(QStringLiteral("LstModules"));
    PbnClose = new QPushButton(QStringLiteral("Close"), this);
    PbnClose->setObjectName(QStringLiteral("PbnClose"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(LstModules);
    column->addWidget(PbnClose, 0, Qt::AlignRight);
    connect(PbnClose, &QPushButton::clicked, this, &QDialog::accept);

    for (const QString& name : ModData::ListAllModules())
        LstModules->addItem(name);
    if (ModData::ModCustomID != -1) {
        ModData module;
        module.ID = ModData::ModCustomID;
        if (module.Load(true)) {
            const QList<QListWidgetItem*> found = LstModules->findItems(module.Name, Qt::MatchExactly);
            if (!found.isEmpty())
                LstModules->setCurrentItem(found.first());
        }
    }
}

void Window_modules::ShowModal(Window_main* window)
{
    Dialogs::execWindow<Window_modules>(QStringLiteral("Window_modules"), QStringLiteral("Modules Setting"), window);
    if (window && window->ModCtrl)
        window->ModCtrl->Refresh();
}
