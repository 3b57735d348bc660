#pragma once

#include "controls/DialogShared.h"

#include <QMap>
#include <functional>

class OKCancelControl;
class QLabel;
class QLineEdit;

// The modal dialog in which the user renames the six fixed day fields: long and short titles,
// scale labels, radio captions and abbreviations (the 25 texts of MerCoreDefine). When texts
// changed it offers to clear the past values of the changed fields; the clearing and the new
// titles are stored together, after the backup copy.
class Window_core : public DialogShared
{
    Q_OBJECT
public:
    // A test's stand-in for the user: run on the built and filled dialog in place of the modal
    // display (answer Dialogs::custom with QVariant::fromValue(Driver{…})).
    using Driver = std::function<void(Window_core*)>;

    explicit Window_core(QWidget* parent = nullptr);

    // Fills the fields from the core titles, shows the dialog and stores the texts when the
    // user confirmed.
    void ShowDialog();

    // TextField1 to TextField12 and TextField14 to TextField26; nullptr for other numbers.
    QLineEdit* TextField(int number) const { return m_fields.value(number); }
    QLabel* StaticText(int number) const { return m_labels.value(number); }
    OKCancelControl* OKCancelButton = nullptr;

protected:
    bool Validate() override;

private:
    void OKCancelButton_Open();
    void OKCancelButton_OKAction();
    void OKCancelButton_CancelAction();
    // Clears the columns and writes the fields' texts as the titles' row, in one transaction
    // after the backup copy; false (the user told) when it could not.
    bool storeWithResets(const QList<QPair<QString, int>>& resets);

    QMap<int, QLineEdit*> m_fields;
    QMap<int, QLabel*> m_labels;
    QList<int> m_order; // the fields in the window's order
    bool m_storedWithResets = false;
};

Q_DECLARE_METATYPE(Window_core::Driver)
