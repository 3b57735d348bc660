#pragma once

#include <QLineEdit>

class QMenu;

// A single-line text field with a contextual menu of the usual editing commands, each
// enabled only when it can act. Otherwise it is the plain text field.
class TextFieldWithMenu : public QLineEdit
{
    Q_OBJECT
public:
    explicit TextFieldWithMenu(QWidget* parent = nullptr);

    // Fills `menu` with the editing items, enabled as the field's state allows (construction
    // of the contextual menu); returns true so that it is shown.
    bool ConstructContextualMenu(QMenu* menu);
    // Carries out the chosen item, recognised by its caption; returns false.
    bool ContextualMenuAction(const QString& caption);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
