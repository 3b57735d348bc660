/*
 * Builds a fixed toolbar with captions under 32-pixel icons and a single placeholder action, which
 * must stay first because ToolbarDelegate::Initialize removes the bar's first action.
 */
#include "app/Toolbar_main.h"

#include "app/Pictures.h"

#include <QAction>

Toolbar_main::Toolbar_main(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("TlbMain"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));
    ToolItem1 = new QAction(QIcon(Pictures::get(QStringLiteral("reporticon"))),
                            QStringLiteral("Do NOT Delete This Button"), this);
    ToolItem1->setObjectName(QStringLiteral("ToolItem1"));
    addAction(ToolItem1);
}
