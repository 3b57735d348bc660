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

    // A control of the module windows made with its caption and placed (a push button is never
    // pressed by Return unless it is made the default).
    template <typename W>
    static W* control(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
    {
        auto* w = new W(text, parent);
        w->setObjectName(QLatin1String(name));
        w->setGeometry(geometry);
        return w;
    }
    static QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry);
    // Keeps a text area of the module windows to at most `limit` characters, cutting what is
    // typed or pasted beyond them.
    static void LimitLength(QPlainTextEdit* edit, int limit);

protected:
    void changeEvent(QEvent* event) override;

    // The two bottom buttons, laid out as "OK" and "Cancel": the left one comes to read
    // `cancelCaption` and the right one `confirmCaption` (answering Return with `keys`; Escape
    // always cancels through reject()). A button acts by the caption it reads: the confirming
    // one (letter case not counting) closes the dialog as confirmed when confirmed() agrees, any
    // other cancels.
    void setUpButtons(QPushButton* left, QPushButton* right, const QString& cancelCaption,
                      const QString& confirmCaption, bool keys);
    // Whether the dialog may close as confirmed; a dialog that checks what was entered refuses
    // here and stays open.
    virtual bool confirmed() { return true; }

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
