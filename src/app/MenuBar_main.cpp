/*
 * Builds the program's menus once and hands out their actions by name. The constructor creates
 * each menu before its items and connects handlers last, because they are looked up among the
 * finished items. Application commands call App directly, while the editing commands go to the
 * focused control. Enabled states are worked out anew whenever a menu is about to show: first a
 * reset, then the rules of the application and of the main window.
 */
#include "app/MenuBar_main.h"

#include "app/App.h"
#include "app/Window_main.h"
#include "support/AppShared.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// The editing items act on the focused control.
void editFocused(const char* slot)
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return;
    // QLineEdit::del() is no slot and the text editors have no such method, so the lookup by name
    // below cannot serve it. Without a selection a line edit loses the character after the cursor,
    // the text editors nothing. textCursor() returns a copy, but removing through it changes the
    // document.
    if (qstrcmp(slot, "del") == 0) {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            line->del();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w); plain && !plain->isReadOnly())
            plain->textCursor().removeSelectedText();
        else if (auto* rich = qobject_cast<QTextEdit*>(w); rich && !rich->isReadOnly())
            rich->textCursor().removeSelectedText();
        return;
    }
    // The focus may rest on a part of a composite control (the report viewer's page): the
    // nearest control of the window that has the action takes it.
    const QByteArray signature = QByteArray(slot) + "()";
    // Climbs from the focused widget and stops after its window, so a command given in a dialog
    // does not reach the window behind it. indexOfMethod() needs the signature, as in "copy()",
    // while invokeMethod() takes the bare name.
    for (QWidget* target = w; target; target = target->isWindow() ? nullptr : target->parentWidget()) {
        if (target->metaObject()->indexOfMethod(signature.constData()) >= 0) {
            QMetaObject::invokeMethod(target, slot);
            return;
        }
    }
}
} // namespace

MenuBar_main* MenuBar_main::instance()
{
    // The first call must come after the QApplication exists, because menus are widgets. The
    // constructor must not call instance() in turn, as the static is still being set then.
    static MenuBar_main* bar = new MenuBar_main;
    return bar;
}

void MenuBar_main::addMenu(const QString& name, const QString& caption)
{
    auto* menu = new QMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    m_menus.insert(name, menu);
    m_menuOrder.append(name);
    // Refreshes the states just before the menu opens; a shortcut pressed without opening a menu
    // meets the states of the last refresh.
    connect(menu, &QMenu::aboutToShow, this, &MenuBar_main::enableMenuItems);
}

// addMenu() must have run for menuName, since the menu is used without a test. Names must be
// unique across all menus, separators included: a repeated one would replace the earlier action in
// m_items. The action is returned so that the caller can set its role or make it checkable.
QAction* MenuBar_main::add(const QString& menuName, const QString& name, const QString& caption,
                           const QString& shortcut, bool autoEnabled)
{
    QMenu* menu = m_menus.value(menuName);
    auto* action = new QAction(this);
    action->setObjectName(name);
    if (caption == QLatin1String("-"))
        action->setSeparator(true);
    else
        action->setText(caption);
    if (!shortcut.isEmpty()) {
        // "Cmd+" is the platform's command key and "Command+" the Mac Command key: both are Ctrl here.
        QString keys = shortcut;
        // The double prefix goes first: "Cmd+Command+," becomes "Ctrl+,", whereas replacing the
        // single prefixes alone would give "Ctrl+Ctrl+,".
        keys.replace(QLatin1String("Cmd+Command+"), QLatin1String("Ctrl+"))
            .replace(QLatin1String("Command+"), QLatin1String("Ctrl+"))
            .replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"));
        action->setShortcut(QKeySequence(keys));
    }
    // An item added with false starts disabled and waits for an enabling rule, as the reset in
    // enableMenuItems() skips it.
    action->setEnabled(autoEnabled);
    menu->addAction(action);
    m_items.insert(name, action);
    m_order[menuName].append(name);
    m_autoEnabled.insert(name, autoEnabled);
    return action;
}

MenuBar_main::MenuBar_main()
{
    // The controls find the items through the support floor.
    AppShared::MainMenuItems = this;
    const QString file = QStringLiteral("FileMenu");
    addMenu(file, QStringLiteral("&File"));
    add(file, QStringLiteral("FileClear"), QStringLiteral("&Clear Record"));
    add(file, QStringLiteral("FileClearaRangeofRecords"), QStringLiteral("Clear Date &Range..."));
    add(file, QStringLiteral("UntitledSeparator1"), QStringLiteral("-"));
    add(file, QStringLiteral("FileFillDatawithPreviousRecord"), QStringLiteral("&Fill Data with Previous Record"));
    add(file, QStringLiteral("FileExport"), QStringLiteral("&Export PDF..."), QStringLiteral("Cmd+E"), false);
    add(file, QStringLiteral("FileExportData"), QStringLiteral("Export Core &Data..."));
    add(file, QStringLiteral("FileRestore"), QStringLiteral("Restore from &Backup"));
    add(file, QStringLiteral("UntitledSeparator7"), QStringLiteral("-"));
    add(file, QStringLiteral("FileSyncOnline"), QStringLiteral("Online &Sync..."));
    add(file, QStringLiteral("FileResearch"), QStringLiteral("Researc&h..."));
    add(file, QStringLiteral("UntitledSeparator5"), QStringLiteral("-"));
    add(file, QStringLiteral("FilePrint"), QStringLiteral("&Print..."), QStringLiteral("Cmd+P"), false);
    add(file, QStringLiteral("UntitledSeparator4"), QStringLiteral("-"));
    add(file, QStringLiteral("FilePassword"), QStringLiteral("Pass&word..."));
    add(file, QStringLiteral("FileOption"), QStringLiteral("Preferences..."), QStringLiteral("Cmd+Command+,"))
        ->setMenuRole(QAction::PreferencesRole);
    add(file, QStringLiteral("UntitledSeparator"), QStringLiteral("-"));
    add(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Command+Q"))
        ->setMenuRole(QAction::QuitRole);

    const QString edit = QStringLiteral("EditMenu");
    addMenu(edit, QStringLiteral("&Edit"));
    add(edit, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Cmd+Z"));
    add(edit, QStringLiteral("UntitledMenu1"), QStringLiteral("-"));
    add(edit, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Cmd+X"));
    add(edit, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Cmd+C"));
    add(edit, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Cmd+V"));
    add(edit, QStringLiteral("EditClear"), QStringLiteral("&Delete"));
    add(edit, QStringLiteral("UntitledMenu0"), QStringLiteral("-"));
    add(edit, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"), QStringLiteral("Cmd+A"));
    add(edit, QStringLiteral("EditSepMac"), QStringLiteral("-"));
    // Enabled where the desktop has a character palette (App::Event_EnableMenuItems).
    add(edit, QStringLiteral("EditSpecialCharacters"), QStringLiteral("Special Characters..."), QString(), false);

    const QString view = QStringLiteral("MenuView");
    addMenu(view, QStringLiteral("&View"));
    add(view, QStringLiteral("ViewShowTlb"), QStringLiteral("&Show Toolbar"))->setCheckable(true);
    add(view, QStringLiteral("ViewSeparator1"), QStringLiteral("-"));
    add(view, QStringLiteral("ViewCustom"), QStringLiteral("&Modules Setting..."));
    add(view, QStringLiteral("UntitledSeparator0"), QStringLiteral("-"));
    // Each of these can be ticked, but no action group ties them, so ticking one does not untick
    // another.
    for (const auto& [name, caption] :
         {std::pair{"ViewRecord", "&Record"}, std::pair{"ViewCharts", "&Charts"}, std::pair{"ViewReport", "Re&port"},
          std::pair{"ViewIsolate", "&Isolate"}, std::pair{"ViewPlan", "P&lan"}})
        add(view, QLatin1String(name), QLatin1String(caption))->setCheckable(true);

    const QString help = QStringLiteral("HelpMenu");
    addMenu(help, QStringLiteral("&Help"));
    add(help, QStringLiteral("HelpMerrowinHelp"), QStringLiteral("Merrowin &Help"), QStringLiteral("Command+?"));
    add(help, QStringLiteral("UntitledSeparator6"), QStringLiteral("-"));
    add(help, QStringLiteral("HelpSendFeedback"), QStringLiteral("&Send Feedback"));
    add(help, QStringLiteral("HelpEmailDeveloper"), QStringLiteral("&Email Developer"));
    add(help, QStringLiteral("HelpAbout"), QStringLiteral("&About Merrowin"))->setMenuRole(QAction::AboutRole);
    add(help, QStringLiteral("UntitledSeparator2"), QStringLiteral("-"));
    add(help, QStringLiteral("HelpCheckForUpdate"), QStringLiteral("&Check For Update..."))
        ->setMenuRole(QAction::ApplicationSpecificRole);
    add(help, QStringLiteral("HelpVisitWebsite"), QStringLiteral("&Visit Website"))
        ->setMenuRole(QAction::ApplicationSpecificRole);
    add(help, QStringLiteral("UntitledSeparator3"), QStringLiteral("-"));

    // The application's own commands serve whichever window is in front.
    const auto bind = [this](const char* name, auto handler) {
        // The inner lambda drops the checked flag that triggered() carries, so plain functions and
        // lambdas both fit. The name must already be in m_items, hence the binding after the adds.
        connect(m_items.value(QLatin1String(name)), &QAction::triggered, this, [handler] { handler(); });
    };
    bind("EditSpecialCharacters", &App::_EditSpecialCharacters_Action);
    bind("HelpAbout", &App::_HelpAbout_Action);
    bind("HelpCheckForUpdate", &App::_HelpCheckForUpdate_Action);
    bind("HelpMerrowinHelp", &App::_HelpMerrowinHelp_Action);
    bind("HelpSendFeedback", &App::_HelpSendFeedback_Action);
    bind("HelpVisitWebsite", &App::_HelpVisitWebsite_Action);
    bind("HelpEmailDeveloper", &App::_HelpEmailDeveloper_Action);
    bind("FileQuit", &App::Quit);
    bind("EditUndo", [] { editFocused("undo"); });
    bind("EditCut", [] { editFocused("cut"); });
    bind("EditCopy", [] { editFocused("copy"); });
    bind("EditPaste", [] { editFocused("paste"); });
    bind("EditClear", [] { editFocused("del"); });
    bind("EditSelectAll", [] { editFocused("selectAll"); });
}

// Menus are looked up first, so a menu's name gives the action that opens it; an unknown name
// gives nullptr.
QAction* MenuBar_main::item(const QString& name) const
{
    if (QMenu* menu = m_menus.value(name))
        return menu->menuAction();
    return m_items.value(name);
}

QMenu* MenuBar_main::menu(const QString& name) const
{
    return m_menus.value(name);
}

// Separators are listed too, and an unknown menu gives an empty list.
QStringList MenuBar_main::itemNames(const QString& menuName) const
{
    return m_order.value(menuName);
}

// A menu's own name gives false, because only add() fills this hash.
bool MenuBar_main::autoEnabled(const QString& name) const
{
    return m_autoEnabled.value(name, false);
}

void MenuBar_main::install(QMainWindow* window)
{
    QMenuBar* bar = window->menuBar();
    // m_menuOrder sets the order, as a QHash has none to rely on. Every window gets the same QMenu
    // objects, so a state changed once shows in all of them.
    for (const QString& name : m_menuOrder)
        bar->addMenu(m_menus.value(name));
}

void MenuBar_main::enableMenuItems()
{
    // The reset must come before the rules, or it would undo what they switch off.
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        if (m_autoEnabled.value(it.key()))
            it.value()->setEnabled(true);
    App::Event_EnableMenuItems();
    // Without a main window its rules cannot run. Export and print, which the reset skips, are
    // then turned off here, or they would keep their last state.
    if (auto* w = Window_main::existing())
        w->Event_EnableMenuItems();
    else
        for (const char* name : {"FileExport", "FilePrint"})
            m_items.value(QLatin1String(name))->setEnabled(false);
}
