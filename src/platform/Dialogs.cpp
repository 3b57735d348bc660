#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>
#include <utility>

#include "platform/SysLog.h"
#include "platform/UnattendedEnd.h"

namespace Dialogs {

namespace {

// A dialog window shown without a parent (a box, a window that answers a command, one that a box
// or its code opens) belongs to the window the user was working in, the program's active window:
// Qt centres it over that window, as over a parent, and the window system keeps it above that
// window. What then does not fit the screen is moved by the window fitting as it is shown. A
// dialog that places itself keeps its place.
class OverTheActiveWindow : public QObject
{
public:
    static void install()
    {
        if (!s_watcher && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            s_watcher = new OverTheActiveWindow(qApp);
            qApp->installEventFilter(s_watcher);
        }
    }
    static QWidget* over(const QWidget* window)
    {
        install();
        return s_watcher ? s_watcher->activeWindowBesides(window) : nullptr;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!object->isWidgetType())
            return QObject::eventFilter(object, event);
        auto* w = static_cast<QWidget*>(object);
        if (event->type() == QEvent::WindowActivate && w->isWindow()) {
            m_activated.removeAll(w);
            m_activated.removeAll(nullptr);
            m_activated.append(w);
        }
        // The dialog's own show event, which places it over its parent, comes after this one.
        if (event->type() == QEvent::Show && w->isWindow() && !w->parentWidget() && qobject_cast<QDialog*>(w))
            if (QWindow* handle = w->windowHandle())
                if (!handle->transientParent() || handle->property(kOurs).toBool())
                    if (QWidget* over = activeWindowBesides(w); over && over->windowHandle()) {
                        handle->setTransientParent(over->windowHandle());
                        handle->setProperty(kOurs, true);
                    }
        return QObject::eventFilter(object, event);
    }

private:
    using QObject::QObject;

    static constexpr const char* kOurs = "merrowin_overTheActiveWindow";
    static inline QPointer<OverTheActiveWindow> s_watcher;

    // The active window; while none is (a busy window that stepped aside for the box was, or the
    // dialog that had the activation has closed and the window system has not handed it back),
    // the one activated last that is still on screen, else the program's main window.
    QWidget* activeWindowBesides(const QWidget* dialog) const
    {
        const auto usable = [dialog](const QWidget* w) {
            return w && w != dialog && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip;
        };
        if (QWidget* active = QApplication::activeWindow(); usable(active))
            return active;
        for (qsizetype i = m_activated.size() - 1; i >= 0; --i)
            if (usable(m_activated.at(i)))
                return m_activated.at(i);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(w) && usable(w))
                return w;
        return nullptr;
    }

    QList<QPointer<QWidget>> m_activated;
};

// Watching from the start, so that the windows activated before the first dialog are known.
void watchFromTheStart()
{
    OverTheActiveWindow::install();
}

} // namespace

QWidget* windowToOpenOver(const QWidget* window)
{
    return OverTheActiveWindow::over(window);
}

// Counts a real dialog on screen while it lives.
class OpenDialog
{
public:
    OpenDialog() { step(1); }
    ~OpenDialog() { step(-1); }
    OpenDialog(const OpenDialog&) = delete;
    OpenDialog& operator=(const OpenDialog&) = delete;

private:
    static void step(int by)
    {
        onScreen()->m_open += by;
        Q_EMIT onScreen()->changed();
    }
};

namespace {

QMutex g_mutex;
Answerer* g_answerer = nullptr;

bool onEventLoopThread()
{
    return !qApp || QThread::currentThread() == qApp->thread();
}

// Runs the dialog `show` on the event loop's thread, counted on screen meanwhile, and returns
// its result. A caller on another thread waits; while the dialog has not been opened yet it
// gives up (with fallback) when its thread is asked to stop, since the event loop may itself be
// waiting for that thread and would never get to the dialog.
template <typename R> R runOnEventLoop(std::function<R()> show, R fallback)
{
    const std::function<R()> f = [show = std::move(show)] {
        const OpenDialog open;
        return show();
    };
    if (onEventLoopThread())
        return f();
    struct Call
    {
        std::function<R()> f;
        QMutex mutex;
        bool abandoned = false;
        bool started = false;
        R result;
        QSemaphore done;
    };
    auto call = std::make_shared<Call>();
    call->f = f;
    call->result = fallback;
    QMetaObject::invokeMethod(
        qApp,
        [call] {
            {
                QMutexLocker lock(&call->mutex);
                if (call->abandoned)
                    return;
                call->started = true;
            }
            R r = call->f();
            QMutexLocker lock(&call->mutex);
            call->result = r;
            call->done.release();
        },
        Qt::QueuedConnection);
    QThread* self = QThread::currentThread();
    while (!call->done.tryAcquire(1, 50)) {
        if (self->isInterruptionRequested()) {
            QMutexLocker lock(&call->mutex);
            if (!call->started) {
                call->abandoned = true;
                return fallback;
            }
        }
    }
    QMutexLocker lock(&call->mutex);
    return call->result;
}

QStringList visibleButtons(const MessageBox& box)
{
    QStringList b{box.actionCaption};
    if (!box.alternateCaption.isEmpty())
        b << box.alternateCaption;
    if (!box.cancelCaption.isEmpty())
        b << box.cancelCaption;
    return b;
}

QString captionOf(const MessageBox& box, Button button)
{
    switch (button) {
    case Button::Action:
        return box.actionCaption;
    case Button::Alternate:
        return box.alternateCaption;
    case Button::Cancel:
        return box.cancelCaption;
    }
    return QString();
}

Button buttonFromAnswer(const MessageBox& box, const QVariant& a)
{
    if (a.canConvert<Button>() && a.metaType() == QMetaType::fromType<Button>())
        return a.value<Button>();
    if (a.metaType().id() == QMetaType::QString) {
        const QString s = a.toString();
        if (s == box.alternateCaption && !box.alternateCaption.isEmpty())
            return Button::Alternate;
        if (s == box.cancelCaption && !box.cancelCaption.isEmpty())
            return Button::Cancel;
        return Button::Action;
    }
    if (a.metaType().id() == QMetaType::Int) {
        const QStringList b = visibleButtons(box);
        const int i = a.toInt();
        if (i <= 0 || i >= b.size())
            return Button::Action;
        const QString s = b.at(i);
        if (s == box.alternateCaption)
            return Button::Alternate;
        return Button::Cancel;
    }
    return Button::Action;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Note: return QMessageBox::Information;
    case Icon::Caution: return QMessageBox::Warning;
    case Icon::Stop: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

Shown recordOf(const MessageBox& box)
{
    Shown shown{QStringLiteral("message"), box.title, box.message,           box.explanation,
                visibleButtons(box),       box.icon,  box.parent != nullptr, box.plainText};
    shown.defaultButton = captionOf(box, defaultButtonOf(box));
    if (const std::optional<Button> escape = escapeButtonOf(box))
        shown.escapeButton = captionOf(box, *escape);
    return shown;
}

Button answeredAtTheEnd(const MessageBox& box, bool wasOpen);

Button realMessageBox(const MessageBox& box)
{
    // Asked for before the end began, from another thread, and taken up after it.
    if (UnattendedEnd::active())
        return answeredAtTheEnd(box, false);
    QMessageBox mb(box.parent);
    mb.setWindowTitle(box.title);
    mb.setText(box.message);
    mb.setInformativeText(box.explanation);
    if (box.plainText) {
        mb.setTextFormat(Qt::PlainText);
        if (auto* informative = mb.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            informative->setTextFormat(Qt::PlainText);
    }
    mb.setIcon(qtIcon(box.icon));
    if (box.parent)
        mb.setWindowModality(Qt::WindowModal);
    QPushButton* action = mb.addButton(box.actionCaption, QMessageBox::AcceptRole);
    QPushButton* alternate = nullptr;
    QPushButton* cancel = nullptr;
    if (!box.alternateCaption.isEmpty())
        alternate = mb.addButton(box.alternateCaption, QMessageBox::DestructiveRole);
    if (!box.cancelCaption.isEmpty())
        cancel = mb.addButton(box.cancelCaption, QMessageBox::RejectRole);
    const auto buttonOf = [&](Button button) {
        return button == Button::Alternate ? alternate : button == Button::Cancel ? cancel : action;
    };
    mb.setDefaultButton(buttonOf(defaultButtonOf(box)));
    if (const std::optional<Button> escape = escapeButtonOf(box))
        mb.setEscapeButton(buttonOf(*escape));
    bool ended = false;
    QObject::connect(UnattendedEnd::notice(), &UnattendedEnd::Notice::began, &mb, [&mb, &ended] {
        ended = true;
        mb.done(0);
    });
    mb.exec();
    if (ended)
        return answeredAtTheEnd(box, true);
    QAbstractButton* clicked = mb.clickedButton();
    if (clicked == action)
        return Button::Action;
    if (alternate && clicked == alternate)
        return Button::Alternate;
    return Button::Cancel;
}

// Records the dialog with the answerer; returns true (and the answer) when one is installed.
bool answered(const Shown& record, QVariant* answer)
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_answerer)
            return false;
        g_answerer->shown.append(record);
        bool had = false;
        *answer = g_answerer->next(&had);
        if (!had)
            ++g_answerer->unanswered;
    }
    if (answer->metaType() == QMetaType::fromType<Answerer::ForReal>())
        return false;
    if (answer->metaType() == QMetaType::fromType<Answerer::WhileOpen>())
        *answer = answer->value<Answerer::WhileOpen>()();
    return true;
}

thread_local Collector* t_collector = nullptr;
thread_local quint64 t_boxesAsked = 0;

// Widgets need a QApplication; a program of the core module only logs.
bool windowless()
{
    return !qobject_cast<QApplication*>(QCoreApplication::instance());
}

QString joined(const QString& message, const QString& explanation)
{
    return explanation.isEmpty() ? message : message + QLatin1Char('\n') + explanation;
}

void logInstead(const Shown& record)
{
    SysLog::write(SysLog::LevelError,
                  joined(record.title.isEmpty() ? record.message : record.title + QStringLiteral(": ") + record.message,
                         record.explanation));
}

QString iconName(Icon icon)
{
    switch (icon) {
    case Icon::None:
        return QString();
    case Icon::Note:
        return QStringLiteral("note");
    case Icon::Caution:
        return QStringLiteral("caution");
    case Icon::Stop:
        return QStringLiteral("stop");
    case Icon::Question:
        return QStringLiteral("question");
    }
    return QString();
}

// Which dialog the unattended end kept from showing, or closed when it was open, and the answer
// it took: the kind, title and buttons only, since the texts may hold what the user wrote.
void logAtTheEnd(const Shown& record, const QString& answer, bool wasOpen)
{
    const bool box = record.kind == QLatin1String("message");
    QStringList details;
    if (box && !iconName(record.icon).isEmpty())
        details << iconName(record.icon);
    if (!record.title.isEmpty())
        details << QStringLiteral("title \"%1\"").arg(record.title);
    if (!record.buttons.isEmpty())
        details << QStringLiteral("buttons \"%1\"").arg(record.buttons.join(QStringLiteral("\", \"")));
    const QString which = box ? QStringLiteral("message box") : record.kind + QStringLiteral(" dialog");
    SysLog::write(SysLog::LevelNotice,
                  QStringLiteral("*** Merrowin: %1, as the program ends with nobody to answer: %2%3; %4 ***")
                      .arg(wasOpen ? QStringLiteral("closed") : QStringLiteral("not shown"), which,
                           details.isEmpty()
                               ? QString()
                               : QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')'),
                           answer));
}

// The answer a box takes at the unattended end, with its line in the system log.
Button answeredAtTheEnd(const MessageBox& box, bool wasOpen)
{
    const Button ending = endingAnswer(box);
    logAtTheEnd(recordOf(box), QStringLiteral("the answer taken: \"%1\"").arg(captionOf(box, ending)), wasOpen);
    return ending;
}

// A dialog other than a message box that the unattended end kept from showing, or closed.
void logCancelledAtTheEnd(const Shown& record, bool wasOpen)
{
    logAtTheEnd(record, QStringLiteral("it was cancelled"), wasOpen);
}

// Runs a dialog other than a message box; one open when the unattended end begins is closed, as
// the Escape key or the window's close button would close it.
template <typename R> R closedAtTheEnd(const Shown& record, const std::function<R()>& show)
{
    if (UnattendedEnd::active()) {
        logCancelledAtTheEnd(record, false);
        return R();
    }
    const QMetaObject::Connection closing =
        QObject::connect(UnattendedEnd::notice(), &UnattendedEnd::Notice::began, qApp, [] {
            if (QWidget* open = QApplication::activeModalWidget())
                open->close();
        });
    R result = show();
    QObject::disconnect(closing);
    if (UnattendedEnd::active())
        logCancelledAtTheEnd(record, true);
    return result;
}

}  // namespace

OnScreen* onScreen()
{
    // First asked for on the event loop's thread, where the dialogs and the busy window live.
    static OnScreen board;
    if (qApp && QThread::currentThread() == qApp->thread())
        OverTheActiveWindow::install();
    return &board;
}

Collector::Collector() : m_previous(makeCurrent(this)) {}

Collector::~Collector()
{
    if (t_collector == this)
        t_collector = m_previous;
}

QStringList Collector::texts() const
{
    QMutexLocker lock(&m_mutex);
    return m_texts;
}

QStringList Collector::takeTexts()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_texts, {});
}

void Collector::add(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_texts.append(text);
}

Collector* Collector::current()
{
    return t_collector;
}

Collector* Collector::makeCurrent(Collector* collector)
{
    Collector* previous = t_collector;
    t_collector = collector;
    return previous;
}

QVariant Answerer::next(bool* had)
{
    *had = !answers.isEmpty();
    return answers.isEmpty() ? QVariant() : answers.takeFirst();
}

void setAnswerer(Answerer* a)
{
    QMutexLocker lock(&g_mutex);
    g_answerer = a;
}

Answerer* answerer()
{
    QMutexLocker lock(&g_mutex);
    return g_answerer;
}

Button endingAnswer(const MessageBox& box)
{
    if (box.endingAnswer && !captionOf(box, *box.endingAnswer).isEmpty())
        return *box.endingAnswer;
    if (!box.cancelCaption.isEmpty())
        return Button::Cancel;
    return box.alternateCaption.isEmpty() ? Button::Action : Button::Alternate;
}

Button defaultButtonOf(const MessageBox& box)
{
    if (box.defaultButton == 1 && !box.alternateCaption.isEmpty())
        return Button::Alternate;
    if (box.defaultButton == 2 && !box.cancelCaption.isEmpty())
        return Button::Cancel;
    return Button::Action;
}

std::optional<Button> escapeButtonOf(const MessageBox& box)
{
    if (box.escapeButton && !captionOf(box, *box.escapeButton).isEmpty())
        return box.escapeButton;
    if (!box.cancelCaption.isEmpty())
        return Button::Cancel;
    // A box with its one button: Escape closes it by that button, as the window's close does.
    if (box.alternateCaption.isEmpty())
        return Button::Action;
    return std::nullopt;
}

quint64 boxesAskedHere()
{
    return t_boxesAsked;
}

Button showMessageBox(const MessageBox& box)
{
    ++t_boxesAsked;
    const Shown rec = recordOf(box);
    if (t_collector && rec.buttons.size() == 1) {
        t_collector->add(joined(box.message, box.explanation));
        return Button::Action;
    }
    if (UnattendedEnd::active())
        return answeredAtTheEnd(box, false);
    QVariant answer;
    if (answered(rec, &answer))
        return answer.isValid() ? buttonFromAnswer(box, answer) : Button::Action;
    if (windowless()) {
        logInstead(rec);
        return endingAnswer(box);
    }
    return runOnEventLoop<Button>([box] { return realMessageBox(box); }, Button::Cancel);
}

void message(const QString& text, const QString& explanation, QWidget* parent, Icon icon, const QString& title)
{
    MessageBox box;
    box.title = title;
    box.message = text;
    box.explanation = explanation;
    box.icon = icon;
    box.parent = parent;
    showMessageBox(box);
}

void showKept(const QStringList& texts, Icon icon)
{
    for (const QString& text : texts)
        message(text.section(QLatin1Char('\n'), 0, 0), text.section(QLatin1Char('\n'), 1), nullptr, icon);
}

bool question(const QString& message, const QString& explanation, const QString& title, QWidget* parent,
              const QString& actionCaption, const QString& alternateCaption)
{
    MessageBox box;
    box.title = title;
    box.message = message;
    box.explanation = explanation;
    box.icon = Icon::Question;
    box.actionCaption = actionCaption;
    box.alternateCaption = alternateCaption;
    box.escapeButton = Button::Alternate;
    box.parent = parent;
    return showMessageBox(box) == Button::Action;
}

static QString fileDialog(const QString& kind, QWidget* parent, const QString& title, const QString& path,
                          const std::function<QString()>& show, const QString& prompt = QString())
{
    Shown rec{kind, title, prompt, QString(), {}, Icon::None, parent != nullptr, false, path};
    if (UnattendedEnd::active()) {
        logCancelledAtTheEnd(rec, false);
        return QString();
    }
    QVariant answer;
    if (answered(rec, &answer))
        return answer.toString();
    if (windowless()) {
        logInstead(rec);
        return QString();
    }
    return runOnEventLoop<QString>([rec, show] { return closedAtTheEnd<QString>(rec, show); }, QString());
}

QString getOpenFileName(QWidget* parent, const QString& title, const QString& dir, const QString& filter)
{
    return fileDialog(QStringLiteral("open-file"), parent, title, dir,
                      [&] { return QFileDialog::getOpenFileName(parent, title, dir, filter); });
}

QString getSaveFileName(QWidget* parent, const QString& title, const QString& suggested, const QString& filter,
                        const QString& prompt)
{
    return fileDialog(
        QStringLiteral("save-file"), parent, title, suggested,
        [&] {
            if (prompt.isEmpty())
                return QFileDialog::getSaveFileName(parent, title, suggested, filter);
            // The prompt names what is saved where the dialog would say "File name:".
            QFileDialog dialog(parent, title, suggested, filter);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setLabelText(QFileDialog::FileName, prompt);
            return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
        },
        prompt);
}

QString getExistingDirectory(QWidget* parent, const QString& title, const QString& dir)
{
    return fileDialog(QStringLiteral("folder"), parent, title, dir,
                      [&] { return QFileDialog::getExistingDirectory(parent, title, dir); });
}

QString documentsFolder()
{
    // The location is named whether or not the folder is there; a dialog offered a folder that
    // is not there opens wherever the program was started.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QVariant custom(const Shown& record, const std::function<QVariant()>& show)
{
    if (UnattendedEnd::active()) {
        logCancelledAtTheEnd(record, false);
        return QVariant();
    }
    QVariant answer;
    if (answered(record, &answer))
        return answer;
    if (windowless()) {
        logInstead(record);
        return QVariant();
    }
    return runOnEventLoop<QVariant>([record, show] { return closedAtTheEnd<QVariant>(record, show); }, QVariant());
}

Q_COREAPP_STARTUP_FUNCTION(watchFromTheStart)

}  // namespace Dialogs
