#include "modules/ModSheetDialog.h"

#include "controls/ActiveWindowTracking.h"

#include <QPlainTextEdit>
#include <QPushButton>

ModSheetDialog::ModSheetDialog(QWidget* attachedTo)
    : QDialog(attachedTo), m_attachedTo(attachedTo ? attachedTo->window() : nullptr)
{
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

QPushButton* ModSheetDialog::pushButton(const QString& name, const QString& caption, const QRect& geometry)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void ModSheetDialog::tradeCaptions(QPushButton* left, QPushButton* right, const QString& leftCaption,
                                   const QString& rightCaption, bool keys)
{
    left->setText(leftCaption);
    right->setText(rightCaption);
    left->setDefault(false);
    right->setDefault(keys);
}

bool ModSheetDialog::reads(const QPushButton* button, const QString& caption)
{
    return button->text().compare(caption, Qt::CaseInsensitive) == 0;
}

void ModSheetDialog::LimitLength(QPlainTextEdit* edit, int limit)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        if (edit->document()->characterCount() - 1 <= limit)
            return;
        QTextCursor cursor(edit->document());
        cursor.setPosition(limit);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
}
