#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QWidget>

class DrawnFocus;

// The program's own drawn push button: a grey face in a one-pixel frame with a centred
// caption and icon, in an active, an inactive and a pressed look. A completed click raises
// Action, as do Space and Return once Tab has given it the focus. Its greys come from class-wide tables filled once by LoadColors.
class GradientButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(bool Bold READ Bold WRITE setBold)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool Italic READ Italic WRITE setItalic)
    Q_PROPERTY(bool Pressed READ Pressed WRITE setPressed)
    Q_PROPERTY(bool SmallSize READ SmallSize WRITE setSmallSize)
    Q_PROPERTY(QString TextFont READ TextFont WRITE setTextFont)
    Q_PROPERTY(int TextSize READ TextSize WRITE setTextSize)
    Q_PROPERTY(bool Underline READ Underline WRITE setUnderline)
public:
    explicit GradientButton(QWidget* parent = nullptr);

    bool Active() const { return mActive; }
    void setActive(bool v);
    bool Bold() const { return mBold; }
    void setBold(bool v);
    QString Caption() const { return mCaption; }
    void setCaption(const QString& v);
    QPixmap DisableIcon() const { return mDisableIcon; }
    void setDisableIcon(const QPixmap& v);
    QPixmap Icon() const { return mIcon; }
    void setIcon(const QPixmap& v);
    bool Italic() const { return mItalic; }
    void setItalic(bool v);
    bool Pressed() const { return mPressed; }
    void setPressed(bool v);
    bool SmallSize() const { return mSmallSize; }
    void setSmallSize(bool v);
    QString TextFont() const { return mTextFont; }
    void setTextFont(const QString& v);
    int TextSize() const { return mTextSize; }
    void setTextSize(int v);
    bool Underline() const { return mUnderline; }
    void setUnderline(bool v);

    // Fills the six grey tables; called once at start-up. Filling again leaves the same tables.
    static void LoadColors();

    // Runs the button's open handling (height 22, active); called by itself when first shown.
    void open();

Q_SIGNALS:
    void Action();
    void Open();
    void Paint(QPainter* g);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    bool mActive = false;
    bool mBold = false;
    QString mCaption;
    QPixmap mDisableIcon;
    QPixmap mIcon;
    bool mItalic = false;
    bool mPressed = false;
    bool mSmallSize = false;
    QString mTextFont;
    int mTextSize = 0;
    bool mUnderline = false;
    bool m_opened = false;
    DrawnFocus* m_focus = nullptr;

    static QList<QColor> ActiveFrameColors;
    static QList<QColor> InactiveFrameColors;
    static QList<QColor> PressedFrameColors;
    static QList<QColor> ActiveFaceColors;
    static QList<QColor> InactiveFaceColors;
    static QList<QColor> PressedFaceColors;
};
