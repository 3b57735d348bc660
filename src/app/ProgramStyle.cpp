#include "app/ProgramStyle.h"

#include "app/DeferredIcon.h"
#include "platform/ImageFile.h"

#include <QGroupBox>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <qdrawutil.h>

ProgramStyle::ProgramStyle(QStyle* base) : QProxyStyle(base) {}

bool ProgramStyle::baseIsFusion() const
{
    return baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

const QPixmap& ProgramStyle::groupBoxFrame() const
{
    // Read when a group box is first drawn, and only under the Fusion style.
    if (!m_groupBoxFrame) {
        m_groupBoxFrame.emplace();
        if (baseIsFusion())
            *m_groupBoxFrame =
                ImageFile::read(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
    }
    return *m_groupBoxFrame;
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    if (element != PE_FrameGroupBox || groupBoxFrame().isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The Fusion style's own drawing of the frame, with its picture read once as PNG.
    constexpr int kTopMargin = 3;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    const int top = box && !box->isCheckable() && box->title().isEmpty()
                        ? kTopMargin
                        : qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) + kTopMargin;
    qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), *m_groupBoxFrame);
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionToolBar*>(option);
    if (element != CE_ToolBar || !bar || !baseIsFusion() || bar->toolBarArea != Qt::TopToolBarArea ||
        !(bar->state & State_Horizontal) || !widget || !qobject_cast<const QMainWindow*>(widget->parentWidget())) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // A gradient from a little lighter than the window down to the window, a light line at the
    // top, and at the bottom a dark line, or, on the bar's last line, a dark line over a light one.
    const QRect r = bar->rect;
    const QColor window = bar->palette.window().color();
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, window.lighter(104));
    gradient.setColorAt(1, window);
    painter->fillRect(r, gradient);
    const QColor light(255, 255, 255, 90);
    const QColor shadow(0, 0, 0, 60);
    auto line = [&](int y, const QColor& colour) { painter->fillRect(QRect(r.left(), y, r.width(), 1), colour); };
    if (bar->positionOfLine == QStyleOptionToolBar::End || bar->positionOfLine == QStyleOptionToolBar::OnlyOne) {
        line(r.bottom(), light);
        line(r.bottom() - 1, shadow);
    } else {
        line(r.bottom(), shadow);
    }
    line(r.top(), light);
}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    const QPointer<QStyle> base = baseStyle();
    return DeferredIcon::make([base, standardIcon] { return base ? base->standardIcon(standardIcon) : QIcon(); });
}
