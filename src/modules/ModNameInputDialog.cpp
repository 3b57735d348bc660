/*
 * Asks for a module name in a modal dialog and returns it, or an empty text on cancel. The
 * confirming button leads to confirmed, which lets OKButtonClick judge the name and notes success
 * in m_confirmed; reject notes a cancel. ShowDialog reads both flags once the modal display ends.
 */
#include "modules/ModNameInputDialog.h"

#include "modules/ModData.h"
#include "platform/FontMap.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ModNameInputDialog::ModNameInputDialog(QWidget* editor) : ModSheetDialog(editor)
{
    setObjectName(QStringLiteral("ModNameInputDialog"));
    setWindowTitle(QStringLiteral("Input Module Name"));
    resize(413, 120);
    setMinimumSize(64, 64);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    SttMessage = control<QLabel>(this, "SttMessage", QStringLiteral("Please input the name of the new module:"),
                                 {20, 14, 373, 20});
    EdfModName = new QLineEdit(this);
    EdfModName->setObjectName(QStringLiteral("EdfModName"));
    EdfModName->setGeometry(20, 37, 373, 22);
    EdfModName->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));
    EdfModName->setMaxLength(100);
    // Neither name tells the role: Event_Open makes this left-hand button the cancelling one and
    // CancelButton, at the right, the confirming one.
    OKButton = pushButton(this, "OKButton", QStringLiteral("OK"), {221, 80, 80, 20});
    CancelButton = pushButton(this, "CancelButton", QStringLiteral("Cancel"), {313, 80, 80, 20});
    setTabOrder(EdfModName, OKButton);
    setTabOrder(OKButton, CancelButton);
    Event_Open();
}

// The right-hand button confirms and answers Return; the left-hand one cancels, as Escape does.
void ModNameInputDialog::Event_Open()
{
    setUpButtons(OKButton, CancelButton, QStringLiteral("Cancel"), QStringLiteral("OK"), true);
    EdfModName->setFocus();
}

bool ModNameInputDialog::confirmed()
{
    if (OKButtonClick())
        return false;
    m_confirmed = true;
    return true;
}

void ModNameInputDialog::reject()
{
    Cancelled = true;
    QDialog::reject();
}

bool ModNameInputDialog::OKButtonClick()
{
    const QString name = EdfModName->text();
    if (!ModData::IsName(name)) {
        QApplication::beep();
        EdfModName->setFocus();
        return true;
    }
    // Changing only the letter case, such as "Sleep" to "sleep", counts as the current name and is
    // refused.
    if (name.compare(CurrModName, Qt::CaseInsensitive) == 0) {
        QApplication::beep();
        EdfModName->selectAll();
        EdfModName->setFocus();
        return true;
    }
    return false;
}

QString ModNameInputDialog::ShowDialog(const QString& name)
{
    // Set before the display, since OKButtonClick compares with it. The two flags are not reset
    // here, so use a new dialog for each question.
    CurrModName = name;
    showModally(this);
    const QString result = m_confirmed && !Cancelled ? EdfModName->text() : QString();
    hide();
    return result;
}
