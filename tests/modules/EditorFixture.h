#pragma once

#include "ModulesFixture.h"

#include "controls/DateTimeBox.h"
#include "controls/GradientButton.h"
#include "modules/ModNameInputDialog.h"
#include "modules/ModRowList.h"
#include "modules/Window_modules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// The module editor opened on a fresh diary, worked as the user works it: clicks on its buttons
// and row icons, typing, choices in its pop-ups; its dialogs answered through the dialog service.
class EditorTest : public ModulesTest
{
public:
    // The steps of table-driven cases queue their answers too.
    using ModulesTest::dialogs;

    void TearDown() override
    {
        delete editor;
        editor = nullptr;
        ModData::ModCustomID = -1;
        ModulesTest::TearDown();
    }

    // Opens the editor at the module of that id (-1: none chosen), as the openers do.
    Window_modules* showEditor(qint32 moduleID = -1)
    {
        ModData::ModCustomID = moduleID;
        delete editor;
        editor = new Window_modules;
        editor->show();
        return editor;
    }
    // The marker file that shows "Advanced..." and "Reorder Modules...".
    void showAdvancedButtons()
    {
        QDir().mkpath(supportPath());
        QFile marker(supportPath() + QStringLiteral("/ShowModuleAdvanced"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }

    // The answer to the module name dialog: the name typed and the right-hand "OK" pressed;
    // an empty name presses the left-hand "Cancel" instead.
    static QVariant named(const QString& name)
    {
        return QVariant::fromValue(ModNameInputDialog::Driver([name](ModNameInputDialog* d) {
            d->show();
            if (name.isEmpty()) {
                QTest::mouseClick(d->OKButton, Qt::LeftButton);
                return;
            }
            d->EdfModName->selectAll();
            QTest::keyClicks(d->EdfModName, name);
            QTest::mouseClick(d->CancelButton, Qt::LeftButton);
        }));
    }

    void clickAdd() { QTest::mouseClick(editor->TBAdd, Qt::LeftButton, {}, QPoint(14, 11)); }
    void clickRemove() { QTest::mouseClick(editor->TBRemove, Qt::LeftButton, {}, QPoint(14, 11)); }
    void clickRename() { QTest::mouseClick(editor->TBRename, Qt::LeftButton, {}, QPoint(14, 11)); }
    // The right-hand button, "OK".
    void confirm() { QTest::mouseClick(editor->CancelButton, Qt::LeftButton); }
    void choose(const QString& name)
    {
        const int index = editor->ModulesList->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        editor->ModulesList->setCurrentIndex(index);
    }

    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < editor->ModulesList->count(); ++i)
            out << editor->ModulesList->itemText(i);
        return out;
    }
    // The field titles of the list, the add row as "+".
    QStringList fieldRows() const
    {
        QStringList out;
        const int rows = editor->FieldsList->topLevelItemCount();
        for (int r = 0; r < rows; ++r)
            out << (r == rows - 1 ? QStringLiteral("+") : editor->FieldsList->topLevelItem(r)->text(1));
        return out;
    }
    QPoint cell(int row, int column) const
    {
        const QRect rect = editor->FieldsList->visualItemRect(editor->FieldsList->topLevelItem(row));
        return QPoint(column == 0 ? 12 : 24 + 40, rect.center().y());
    }
    // A click on the plus or minus icon of a row.
    void clickIcon(int row) { QTest::mouseClick(editor->FieldsList->viewport(), Qt::LeftButton, {}, cell(row, 0)); }
    void selectField(int row) { QTest::mouseClick(editor->FieldsList->viewport(), Qt::LeftButton, {}, cell(row, 1)); }
    // Adds a field with the plus icon and types its title.
    void addField(const QString& title)
    {
        clickIcon(editor->FieldsList->topLevelItemCount() - 1);
        typeInCell(editor->FieldsList, title);
    }
    void setType(int type) { editor->PpmType->setCurrentIndex(type); }

    // Stored names by module order, and a module's stored fields as "title:type".
    QStringList storedModules() { return rows("SELECT module_name FROM modtable ORDER BY module_order"); }
    QStringList storedFields(const QString& module)
    {
        return rows("SELECT mfield_title || ':' || mfield_type FROM modfield, modtable WHERE mfield_module_id = "
                    "module_id AND module_name = ? ORDER BY mfield_order",
                    {module});
    }
    QString fieldProperty(const QString& title, const QString& property)
    {
        return value("SELECT mprop_value FROM modprop, modfield WHERE mprop_type = 1 AND mprop_belongsto = "
                     "mfield_id AND mfield_title = ? AND mprop_name = ?",
                     {title, property});
    }
    QStringList kinds() const
    {
        QStringList out;
        for (const Dialogs::Shown& s : dialogs.shown)
            out << (s.kind == QLatin1String("message") ? s.message : s.kind);
        return out;
    }

    Window_modules* editor = nullptr;
};
