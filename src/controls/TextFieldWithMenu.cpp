/*
 * Builds a pop-up menu of editing commands on a context-menu event, shows it through
 * Dialogs::custom and carries out the choice. The caption text ties the steps together: it labels
 * the item, goes into the dialog record, comes back as the answer and selects the command. Which
 * items are enabled is worked out afresh for each menu from the selection, the clipboard, the text
 * and the read-only state.
 */
#include "controls/TextFieldWithMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

#include "platform/Dialogs.h"

TextFieldWithMenu::TextFieldWithMenu(QWidget* parent) : QLineEdit(parent) {}

bool TextFieldWithMenu::ConstructContextualMenu(QMenu* menu)
{
    // The positions matter: the code below addresses the items by index. The separator takes slot
    // 4, so "Select All" is 5.
    const QStringList captions = {QStringLiteral("Cu&t"),    QStringLiteral("&Copy"), QStringLiteral("&Paste"),
                                  QStringLiteral("&Delete"), QStringLiteral("-"),     QStringLiteral("&Select All")};
    QList<QAction*> items;
    for (const QString& caption : captions) {
        if (caption == QLatin1String("-"))
            items.append(menu->addSeparator());
        else
            items.append(menu->addAction(caption));
    }
    // The shortcut texts of the layout, shown with the platform's command key (Ctrl here).
    // The field adds no key handling for them.
    const QList<QPair<int, QString>> shortcuts = {{0, QStringLiteral("Command+X")},
                                                  {1, QStringLiteral("Command+C")},
                                                  {2, QStringLiteral("Command+V")},
                                                  {5, QStringLiteral("Command+A")}};
    for (const auto& [index, text] : shortcuts) {
        QString keys = text;
        keys.replace(QStringLiteral("Command+"), QStringLiteral("Ctrl+"));
        items[index]->setShortcut(QKeySequence(keys));
        // Ties the key to the menu that owns the action, so it does not compete with the field's
        // own handling of the same keys.
        items[index]->setShortcutContext(Qt::WidgetShortcut);
        items[index]->setShortcutVisibleInContextMenu(true);
    }

    const bool nothingSelected = selectedText().isEmpty();
    items[0]->setEnabled(!nothingSelected);
    items[1]->setEnabled(!nothingSelected);
    items[3]->setEnabled(!nothingSelected);
    items[2]->setEnabled(!QApplication::clipboard()->text().isEmpty());
    items[5]->setEnabled(!text().isEmpty());
    // Runs after the general rules so that it overrides them; Copy and Select All stay as set
    // above.
    if (isReadOnly()) {
        items[0]->setEnabled(false);
        items[2]->setEnabled(false);
        items[3]->setEnabled(false);
    }
    return true;
}

bool TextFieldWithMenu::ContextualMenuAction(const QString& caption)
{
    // Captions arrive with their mnemonic mark, so "Cu&t" becomes "Cut" before the comparison. An
    // unknown caption does nothing.
    QString name = caption;
    const int mark = name.indexOf(QLatin1Char('&'));
    if (mark >= 0)
        name.remove(mark, 1);
    if (name == QLatin1String("Cut")) {
        copy();
        // Inserting an empty string into a line edit removes the selected text.
        insert(QString());
    } else if (name == QLatin1String("Copy")) {
        copy();
    } else if (name == QLatin1String("Paste")) {
        paste();
    } else if (name == QLatin1String("Delete")) {
        insert(QString());
    } else if (name == QLatin1String("Select All")) {
        selectAll();
    }
    return false;
}

void TextFieldWithMenu::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    if (!ConstructContextualMenu(&menu))
        return;
    Dialogs::Shown record;
    record.kind = QStringLiteral("popup-menu");
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && a->isEnabled())
            record.buttons.append(a->text());
    const QPoint at = event->globalPos();
    const QString choice = Dialogs::custom(record, [&]() -> QVariant {
                               QAction* chosen = menu.exec(at);
                               return chosen ? chosen->text() : QString();
                           }).toString();
    event->accept();
    // A dismissed menu gives an empty string. Other answers must match an item that was enabled
    // when the menu was built.
    if (!choice.isEmpty() && record.buttons.contains(choice))
        ContextualMenuAction(choice);
}
