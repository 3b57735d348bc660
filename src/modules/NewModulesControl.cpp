#include "modules/NewModulesControl.h"

#include <QLabel>
#include <QPushButton>

NewModulesControl::NewModulesControl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(378, 38);
    QFont text = font();
    text.setPixelSize(13);
    StaticText1 = new QLabel(QStringLiteral("There is no module available."), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setFont(text);
    StaticText1->setGeometry(11, 8, 207, 20);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PushButton1 = new QPushButton(QStringLiteral("Create a Module..."), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setFont(text);
    PushButton1->setGeometry(218, 8, 152, 22);
    PushButton1->setAutoDefault(false);
    // Raised only while a host listens: Qt delivers a signal without receivers to nobody.
    connect(PushButton1, &QPushButton::clicked, this, &NewModulesControl::CreateModules);
}
