/*
 * Gives the attached dialogs their common behaviour. The constructor makes a dialog modal over its
 * window, changeEvent passes its activation on to that window, and setUpButtons wires both bottom
 * buttons to one handler that ends in reject() or accept().
 */
#include "modules/ModSheetDialog.h"

#include "controls/ActiveWindowTracking.h"

#include <QPlainTextEdit>
#include <QPushButton>

ModSheetDialog::ModSheetDialog(QWidget* attachedTo)
    : QDialog(attachedTo), m_attachedTo(attachedTo ? attachedTo->window() : nullptr)
{
    // With nothing to attach to, m_attachedTo stays null and the modality is left at Qt's default.
    if (attachedTo)
        setWindowModality(Qt::WindowModal);
}

void ModSheetDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A sheet stands for the window it is attached to.
    ActiveWindowTracking::follow(
        this, event, [this] { ActiveWindowTracking::activated(m_attachedTo); },
        [this] { ActiveWindowTracking::deactivated(m_attachedTo); });
}

QPushButton* ModSheetDialog::pushButton(QWidget* parent, const char* name, const QString& caption,
                                        const QRect& geometry)
{
    auto* b = control<QPushButton>(parent, name, caption, geometry);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void ModSheetDialog::setUpButtons(QPushButton* left, QPushButton* right, const QString& cancelCaption,
                                  const QString& confirmCaption, bool keys)
{
    left->setText(cancelCaption);
    right->setText(confirmCaption);
    left->setDefault(false);
    right->setDefault(keys);
    for (QPushButton* button : {left, right}) {
        // The caption is read at the moment of the click, so it decides the action, not the
        // button's side.
        connect(button, &QPushButton::clicked, this, [this, button, confirmCaption] {
            if (button->text().compare(confirmCaption, Qt::CaseInsensitive) != 0)
                reject();
            else if (confirmed())
                accept();
        });
    }
}

void ModSheetDialog::LimitLength(QPlainTextEdit* edit, int limit)
{
    // The document counts its closing paragraph mark, hence the minus one: with limit 5, "abcdefg"
    // counts 8, which is 7 characters, and "fg" is removed. The removal emits textChanged again,
    // and that nested call returns at once because the text now fits.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        if (edit->document()->characterCount() - 1 <= limit)
            return;
        QTextCursor cursor(edit->document());
        cursor.setPosition(limit);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
}
