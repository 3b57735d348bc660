/*
 * Lays out two push buttons and forwards their clicks as OKAction and CancelAction. Construction
 * gives them captions and the Escape shortcut; the first show runs open(), which lets listeners
 * adjust the control and then makes the right button the default.
 */
#include "controls/OKCancelControl.h"

#include <QPushButton>
#include <QShortcut>

#include "platform/FontMap.h"

OKCancelControl::OKCancelControl(QWidget* parent) : QWidget(parent)
{
    // Two buttons of 80 pixels with a gap of 12 between them: 80 + 12 + 80 = 172.
    resize(172, 22);
    setFocusPolicy(Qt::NoFocus);

    RightButton = new QPushButton(QStringLiteral("Cancel"), this);
    RightButton->setObjectName(QStringLiteral("RightButton"));
    RightButton->setGeometry(92, 0, 80, 22);
    RightButton->setFont(FontMap::font(QStringLiteral("System")));
    connect(RightButton, &QPushButton::clicked, this, &OKCancelControl::RightButton_Action);

    LeftButton = new QPushButton(QStringLiteral("OK"), this);
    LeftButton->setObjectName(QStringLiteral("LeftButton"));
    LeftButton->setGeometry(0, 0, 80, 22);
    LeftButton->setFont(FontMap::font(QStringLiteral("System")));
    LeftButton->setDefault(true);
    connect(LeftButton, &QPushButton::clicked, this, &OKCancelControl::LeftButton_Action);

    // The right button comes first in the keyboard order.
    setTabOrder(RightButton, LeftButton);

    // Escape anywhere in the window presses the cancel button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // Goes through click() and not straight to CancelAction, so a disabled cancel button also
    // blocks Escape.
    connect(escape, &QShortcut::activated, this, [this] { LeftButton->click(); });
}

QString OKCancelControl::ActionButtonText() const
{
    return RightButton->text();
}
void OKCancelControl::setActionButtonText(const QString& text)
{
    RightButton->setText(text);
}
QString OKCancelControl::CancelButtonText() const
{
    return LeftButton->text();
}
void OKCancelControl::setCancelButtonText(const QString& text)
{
    LeftButton->setText(text);
}
bool OKCancelControl::ActionButtonEnabled() const
{
    return RightButton->isEnabled();
}
void OKCancelControl::setActionButtonEnabled(bool enabled)
{
    RightButton->setEnabled(enabled);
}

void OKCancelControl::showEvent(QShowEvent* event)
{
    // The flag guards just this path: a direct call of open() before the first show replaces the
    // automatic one, and a later direct call runs it again.
    if (!m_opened)
        open();
    QWidget::showEvent(event);
}

void OKCancelControl::open()
{
    m_opened = true;
    // Raised before the default button is settled, so whatever a listener does to the defaults is
    // overridden below.
    Q_EMIT Open();
    LeftButton->setText(CancelButtonText());
    LeftButton->setDefault(false);
    // Inside a QDialog an auto-default button becomes the default while it has the focus;
    // switching that off keeps Return from pressing cancel by that route.
    LeftButton->setAutoDefault(false);
    RightButton->setText(ActionButtonText());
    RightButton->setDefault(true);
}

void OKCancelControl::RightButton_Action()
{
    Q_EMIT OKAction();
}

void OKCancelControl::LeftButton_Action()
{
    Q_EMIT CancelAction();
}
