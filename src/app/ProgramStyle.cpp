#include "app/ProgramStyle.h"

#include "app/DeferredIcon.h"
#include "platform/ImageFile.h"

#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <qdrawutil.h>

ProgramStyle::ProgramStyle(QStyle* base) : QProxyStyle(base) {}

const QPixmap& ProgramStyle::groupBoxFrame() const
{
    // Read when a group box is first drawn, and only under the Fusion style.
    if (!m_groupBoxFrame) {
        m_groupBoxFrame.emplace();
        if (baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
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

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    const QPointer<QStyle> base = baseStyle();
    return DeferredIcon::make([base, standardIcon] { return base ? base->standardIcon(standardIcon) : QIcon(); });
}
