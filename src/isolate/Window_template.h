#pragma once

#include <QDialog>

#include "isolate/QueryData.h"
#include "platform/Date.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The "Template" sheet of the Isolate page: saves the criteria of the main window's criteria
// box under a name (with the sub-toolbar's Match and Initial Order), lists the saved
// templates with the time each was added, and removes one template or all of them. Every
// change is one transaction: a failure leaves the templates as they were.
class Window_template : public QDialog
{
    Q_OBJECT
public:
    explicit Window_template(QWidget* parent = nullptr);
    // Shows the dialog as a sheet of the parent; returns when it closes.
    static void ShowSheet(QWidget* parent);

    void Event_Open();
    void Event_Activate();
    void Event_Deactivate();
    void PbnSave_Action();
    bool TplList_CellClick(int row, int column);
    void PbnRemove_Action();
    void PbnRemoveAll_Action();
    void PbnDone_Action();

    QLabel* SttName = nullptr;
    QLineEdit* EdfName = nullptr;
    QPushButton* PbnSave = nullptr;
    QTreeWidget* TplList = nullptr;
    QPushButton* PbnRemove = nullptr;
    QPushButton* PbnRemoveAll = nullptr;
    QPushButton* PbnDone = nullptr;

protected:
    // Writes the criteria rows of the template named in EdfName on the open connection.
    bool SaveQueryData(const QList<QueryData>& list);
    // Writes the template row on the open connection.
    bool SaveTemplate(const Date& date);
    void UpdateTplListBox();

    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Replaces any template of the name by the criteria, all in one transaction.
    bool WriteTemplate(const QString& name, const QList<QueryData>& list, const Date& date);
    void RemoveTemplate(const QString& name);
    // Runs the statements as one transaction; a failure is rolled back and shown with `place`.
    bool DeleteInOneTransaction(const QStringList& statements, const QVariantList& values, const QString& place);
    // The number of listed templates other than `name`: the new template's place at the end.
    int OrderFor(const QString& name) const;
};
