/*
 * Holds the grey tables of a small button and paints it onto a surface owned by someone else, as
 * two end pictures, a stack of one-pixel face lines between them and a caption with a light copy.
 * LoadColors has to run before Draw, since with empty tables just the end pictures appear.
 */
#include "controls/RectRoundButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include "controls/Drawing.h"
#include "support/KestrinShared.h"

namespace RectRoundButton {

QList<QColor> ActiveFaceColors;
QList<QColor> InactiveFaceColors;
QList<QColor> FontColors;

void LoadColors()
{
    // Both arrays run from the top line down and must stay equally long, because Draw takes the
    // face height from the table it picks.
    static const int active[] = {165, 252, 250, 247, 245, 243, 241, 240, 237,
                                 233, 230, 228, 226, 223, 219, 221, 223, 152};
    static const int inactive[] = {135, 194, 198, 201, 203, 205, 208, 210, 215,
                                   219, 222, 225, 227, 229, 232, 236, 239, 160};
    // Start from empty tables, so a second call cannot double the face lines.
    ActiveFaceColors.clear();
    InactiveFaceColors.clear();
    FontColors.clear();
    for (int level : active)
        ActiveFaceColors.append(KestrinShared::GreyColor(level));
    for (int level : inactive)
        InactiveFaceColors.append(KestrinShared::GreyColor(level));
    FontColors.append(KestrinShared::GreyColor(0));
    FontColors.append(KestrinShared::GreyColor(236));
}

void Draw(QPainter& g, int ownerWidth, int t, bool heldDown)
{
    // The button is 120 pixels wide and ends 10 before the owner's right edge: in an owner 300
    // wide it spans x 170 to 290.
    const int left = ownerWidth - 130;
    const int right = ownerWidth - 10;
    const QPixmap leftCap = Drawing::picture(heldDown ? QStringLiteral("RectRoundBtnInactiveLeft.png")
                                                      : QStringLiteral("RectRoundBtnActiveLeft.png"));
    const QPixmap rightCap = Drawing::picture(heldDown ? QStringLiteral("RectRoundBtnInactiveRight.png")
                                                       : QStringLiteral("RectRoundBtnActiveRight.png"));
    const QList<QColor>& face = heldDown ? InactiveFaceColors : ActiveFaceColors;

    if (!leftCap.isNull())
        g.drawPixmap(left, t + 3, leftCap);
    if (!rightCap.isNull())
        g.drawPixmap(right - rightCap.width(), t + 3, rightCap);
    // A missing picture has width 0, so the lines then reach the outer edge on that side. With 18
    // lines and t = 1 they fill y 4 to 21.
    for (int i = 0; i < face.size(); ++i)
        Drawing::line(g, left + leftCap.width(), t + 3 + i, right - rightCap.width(), t + 3 + i, face[i]);

    if (FontColors.size() < 2)
        return;
    QFont font = g.font();
    font.setBold(false);
    // Sized in pixels, as every text of the layouts: a point of theirs is one pixel.
    font.setPixelSize(12);
    g.setFont(font);
    const QString caption = QStringLiteral("Custom...");
    const QFontMetricsF metrics(font);
    // Centres the caption in the 120 pixels: a text 54 wide starts 33 pixels in.
    const int x = left + (120 - static_cast<int>(metrics.horizontalAdvance(caption))) / 2;
    const int b = t + 3 + static_cast<int>(metrics.ascent());
    // The light copy goes first and one pixel lower, so that the dark caption lies over it. The
    // painter keeps the changed font and pen afterwards.
    g.setPen(FontColors[1]);
    g.drawText(x, b + 2, caption);
    g.setPen(FontColors[0]);
    g.drawText(x, b + 1, caption);
}

} // namespace RectRoundButton
