#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;

// The program's one menu bar: the menus File, Edit, View and Help with their items, reached
// by item name. The items are shared actions; a window shows them by installing the bar.
class MenuBar_main : public QObject
{
    Q_OBJECT
public:
    // The one menu bar, created on first use.
    static MenuBar_main* instance();

    // The item (or menu) of that name; never nullptr for a name of the bar.
    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // Item names in their order, menus first by menu.
    QStringList itemNames(const QString& menuName) const;
    // Whether the item is enabled whenever the menus are brought up to date.
    bool autoEnabled(const QString& name) const;

    // Puts the four menus on the window's menu bar.
    void install(QMainWindow* window);

    // Brings enabled states up to date: auto-enabled items on, then the enabling rules of
    // the application and of the main window.
    void enableMenuItems();

private:
    MenuBar_main();
    QAction* add(const QString& menuName, const QString& name, const QString& caption,
                 const QString& shortcut = QString(), bool autoEnabled = true);
    void addMenu(const QString& name, const QString& caption);

    QHash<QString, QAction*> m_items;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QStringList> m_order;
    QStringList m_menuOrder;
    QHash<QString, bool> m_autoEnabled;
};
