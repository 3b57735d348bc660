#pragma once

#include <QWidget>

class QPushButton;

// A dialog's pair of closing buttons: the action button on the right (the window's default
// button) and the cancel button on the left (Escape). The presses become OKAction and
// CancelAction; the control itself never closes or validates anything.
class OKCancelControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString ActionButtonText READ ActionButtonText WRITE setActionButtonText)
    Q_PROPERTY(QString CancelButtonText READ CancelButtonText WRITE setCancelButtonText)
    Q_PROPERTY(bool ActionButtonEnabled READ ActionButtonEnabled WRITE setActionButtonEnabled)
public:
    explicit OKCancelControl(QWidget* parent = nullptr);

    QString ActionButtonText() const;
    void setActionButtonText(const QString& text);
    QString CancelButtonText() const;
    void setCancelButtonText(const QString& text);
    bool ActionButtonEnabled() const;
    void setActionButtonEnabled(bool enabled);

    QPushButton* leftButton() const { return LeftButton; }
    QPushButton* rightButton() const { return RightButton; }

    // Runs the control's open handling; called by itself when first shown.
    void open();

Q_SIGNALS:
    void CancelAction();
    void OKAction();
    void Open();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RightButton_Action();
    void LeftButton_Action();

    QPushButton* RightButton = nullptr;
    QPushButton* LeftButton = nullptr;
    bool m_opened = false;
};
