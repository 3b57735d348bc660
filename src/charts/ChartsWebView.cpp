#include "charts/ChartsWebView.h"

ChartsWebView::ChartsWebView(QWidget* parent) : ConfinedWebView(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
}
