#pragma once

#include "platform/Dialogs.h"

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;

// The small dialogs of the module feature: each is attached to a window (the module editor, or
// the main window for the grid's date dialog) and modal over it, and while it is active that
// window counts as the active one for the sub-toolbar. Their two bottom buttons are laid out as
// "OK" and "Cancel" and trade captions when the dialog opens; a button acts by its caption.
class ModSheetDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ModSheetDialog(QWidget* attachedTo);

    QWidget* attachedTo() const { return m_attachedTo; }

    // Keeps a text area of the module windows to at most `limit` characters, cutting what is
    // typed or pasted beyond them.
    static void LimitLength(QPlainTextEdit* edit, int limit);

protected:
    void changeEvent(QEvent* event) override;

    // A push button at the place given, which Return never presses unless it is made the default.
    QPushButton* pushButton(const QString& name, const QString& caption, const QRect& geometry);
    // The left button takes `leftCaption` and the right one `rightCaption`; with `keys` the right
    // one answers Return (Escape always cancels through reject()).
    static void tradeCaptions(QPushButton* left, QPushButton* right, const QString& leftCaption,
                              const QString& rightCaption, bool keys);
    static bool reads(const QPushButton* button, const QString& caption);

    // Shows the dialog modally over its window through the dialog service, where a test's
    // Driver (a std::function<void(D*)>) stands in for the user.
    template <typename D> void showModally(D* self)
    {
        Dialogs::Shown record;
        record.kind = QString::fromLatin1(self->metaObject()->className());
        record.title = windowTitle();
        record.sheet = m_attachedTo != nullptr;
        Dialogs::execOrDrive(self, record);
    }

private:
    QPointer<QWidget> m_attachedTo;
};
