/*
 * Puts a message and a button in one row without margins, the stretch after them keeping both at
 * the left; the button's click is passed on as the CreateModules signal.
 */
#include "modules/NewModulesControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

NewModulesControl::NewModulesControl(QWidget* parent) : QWidget(parent)
{
    StNoModule = new QLabel(QStringLiteral("There is no module available."), this);
    PbnCreate = new QPushButton(QStringLiteral("Create a Module..."), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(StNoModule);
    row->addWidget(PbnCreate);
    row->addStretch();
    connect(PbnCreate, &QPushButton::clicked, this, &NewModulesControl::CreateModules);
}
