/*
 * Paints and drives a push button from state held in the object: the setters store a value and ask
 * for a repaint, and paintEvent picks greys, text colour and icon from the pressed, active and
 * enabled flags. The grey tables are shared by all buttons, and frame and face appear only once
 * they are loaded. The first show runs the open handling, and a mouse press and release end in
 * Action.
 */
#include "controls/GradientButton.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "controls/Drawing.h"
#include "controls/DrawnFocus.h"
#include "platform/FontMap.h"
#include "support/KestrinShared.h"

// Frame tables hold 4 greys and face tables 8. paintEvent reads them by fixed index, so their
// length and order must stay in step with the drawing there.
QList<QColor> GradientButton::ActiveFrameColors;
QList<QColor> GradientButton::InactiveFrameColors;
QList<QColor> GradientButton::PressedFrameColors;
QList<QColor> GradientButton::ActiveFaceColors;
QList<QColor> GradientButton::InactiveFaceColors;
QList<QColor> GradientButton::PressedFaceColors;

GradientButton::GradientButton(QWidget* parent) : QWidget(parent)
{
    // The lambda reads geometry and enabled state when it runs, so the part follows later changes.
    // On an 80 by 22 button the face covers x 1 to 78 and y 1 to 19.
    m_focus = new DrawnFocus(this, [this] {
        DrawnAccessibility::Part face;
        face.rect = rect().adjusted(1, 1, -1, -2); // inside the frame, above its light bottom line
        face.enabled = isEnabled();
        face.press = [this] { Q_EMIT Action(); };
        return QList<DrawnAccessibility::Part>{face};
    });
}

void GradientButton::LoadColors()
{
    const auto fill = [](QList<QColor>& table, std::initializer_list<int> levels) {
        // Start from an empty table, so a second call cannot double the rows.
        table.clear();
        for (int level : levels)
            table.append(KestrinShared::GreyColor(level));
    };
    fill(ActiveFrameColors, {131, 126, 151, 244});
    fill(InactiveFrameColors, {193, 191, 203, 244});
    fill(PressedFrameColors, {131, 125, 151, 244});
    fill(ActiveFaceColors, {251, 236, 237, 238, 240, 241, 242, 243});
    fill(InactiveFaceColors, {253, 246, 246, 247, 248, 248, 249, 249});
    fill(PressedFaceColors, {175, 165, 165, 166, 168, 168, 169, 170});
}

void GradientButton::refresh()
{
    // update() merely queues a paint, so several setter calls in a row end in one redraw.
    update();
}

void GradientButton::setActive(bool v)
{
    mActive = v;
    refresh();
}
void GradientButton::setBold(bool v)
{
    mBold = v;
    refresh();
}
void GradientButton::setCaption(const QString& v)
{
    mCaption = v;
    refresh();
}
void GradientButton::setDisableIcon(const QPixmap& v)
{
    mDisableIcon = v;
    refresh();
}
void GradientButton::setIcon(const QPixmap& v)
{
    mIcon = v;
    refresh();
}
void GradientButton::setItalic(bool v)
{
    mItalic = v;
    refresh();
}
void GradientButton::setPressed(bool v)
{
    mPressed = v;
    refresh();
}
void GradientButton::setSmallSize(bool v)
{
    mSmallSize = v;
    refresh();
}
void GradientButton::setTextFont(const QString& v)
{
    mTextFont = v;
    refresh();
}
void GradientButton::setTextSize(int v)
{
    mTextSize = v;
    refresh();
}
void GradientButton::setUnderline(bool v)
{
    mUnderline = v;
    refresh();
}

void GradientButton::showEvent(QShowEvent* event)
{
    if (!m_opened)
        open();
    QWidget::showEvent(event);
}

void GradientButton::open()
{
    // Set first so that a later show does not repeat the handling. Activation overrides an earlier
    // setActive(false), and Open comes last so that its handlers can still change height and
    // state.
    m_opened = true;
    resize(width(), 22);
    setActive(true);
    Q_EMIT Open();
}

void GradientButton::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    const int w = width();
    const int h = height();
    const QList<QColor>& frame = mPressed ? PressedFrameColors : (mActive ? ActiveFrameColors : InactiveFrameColors);
    const QList<QColor>& face = mPressed ? PressedFaceColors : (mActive ? ActiveFaceColors : InactiveFaceColors);

    // Before LoadColors the tables are empty; the test then skips frame and face but leaves
    // caption and icon.
    if (frame.size() >= 4 && face.size() >= 8) {
        Drawing::outline(g, 0, 0, w, h - 1, frame[2]);
        Drawing::line(g, 0, 0, 1, 0, frame[0]);
        Drawing::line(g, w - 2, 0, w, 0, frame[0]);
        Drawing::line(g, 1, 0, w - 2, 0, frame[1]);
        Drawing::line(g, 0, h - 1, w, h - 1, frame[3]);
        for (int y = 1; y <= 19; ++y) {
            // Nineteen lines share eight greys: 1 to 9 take row 0, 10 takes row 1, 11 to 14 row 2,
            // and 15 to 19 rows 3 to 7 (15 - 12 = 3).
            int row = 0;
            if (y == 10)
                row = 1;
            else if (y >= 11 && y <= 14)
                row = 2;
            else if (y >= 15)
                row = y - 12;
            Drawing::line(g, 1, y, w - 2, y, face[row]);
        }
    }

    if (!mCaption.isEmpty()) {
        QFont f = FontMap::font(mTextFont, mTextSize, mBold, mItalic, mUnderline);
        g.setFont(f);
        const QFontMetricsF metrics(f);
        const int x = (w - static_cast<int>(std::lround(metrics.horizontalAdvance(mCaption)))) / 2;
        // The baseline sits a quarter of the text height below the middle, less one pixel: height
        // 22 and text height 16 give 11 + 4 - 1 = 14.
        const int y = (h - h / 2) + static_cast<int>(metrics.height()) / 4 - 1;
        QColor colour;
        if (isEnabled() && mActive) {
            colour = palette().color(QPalette::Active, QPalette::WindowText);
        } else {
            const QColor d = palette().color(QPalette::Disabled, QPalette::WindowText);
            // Darkens the disabled colour by 40 a channel, stopping at 0: 190 becomes 150 and 30
            // becomes 0.
            colour = QColor(qMax(0, d.red() - 40), qMax(0, d.green() - 40), qMax(0, d.blue() - 40));
        }
        g.setPen(colour);
        g.drawText(x, y, mCaption);
    }

    // A disabled but active button without a disable icon shows no icon; an inactive one falls
    // back to the ordinary icon.
    QPixmap icon;
    if (isEnabled() && mActive)
        icon = mIcon;
    else if (mActive)
        icon = mDisableIcon;
    else
        icon = !mDisableIcon.isNull() ? mDisableIcon : mIcon;
    if (!icon.isNull())
        g.drawPixmap((w - icon.width()) / 2, (h - icon.height()) / 2 - 1, icon);

    m_focus->PaintFrame(g);
    Q_EMIT Paint(&g);
}

void GradientButton::mousePressEvent(QMouseEvent* event)
{
    setPressed(true);
    event->accept();
}

void GradientButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Released before Action is raised, so handlers find the button up. Letting go outside, or on
    // column 0 or row 0, raises nothing.
    setPressed(false);
    const QPoint p = event->position().toPoint();
    if (p.x() > 0 && p.x() < width() && p.y() > 0 && p.y() < height())
        Q_EMIT Action();
}
