#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

// The one service through which every message box, question, file dialog and date pick
// is shown. In the program it shows the real Qt dialog on the event loop (a call from
// another thread is run there and waits for the answer), over the window it is given, or, given
// none, over the program's active window. A program without widgets (a
// QCoreApplication, such as the agent) never shows one: its messages go to the system log and
// its questions take their cancelling answer. A test installs an Answerer that
// records what would have been shown and answers from a queue, so no test blocks.
// While the run ends with nobody there to answer (UnattendedEnd), nothing is shown, not even to an
// answerer: the system log says which dialog it was (its kind, title and buttons and the answer
// taken, never its texts, which may hold the diary's), a message box takes the answer that lets
// the run end and any other dialog is cancelled; a dialog open when that end begins is closed so.
namespace Dialogs {

enum class Icon { None, Note, Caution, Stop, Question };
enum class Button { Action, Alternate, Cancel };

// What a message box shows. Buttons are given by caption; an empty caption hides it.
struct MessageBox
{
    QString title;
    QString message;      // the bold message text
    QString explanation;  // the smaller explanatory text
    Icon icon = Icon::Note;
    QString actionCaption = QStringLiteral("OK");
    QString alternateCaption;  // hidden when empty
    QString cancelCaption;     // hidden when empty
    QWidget* parent = nullptr;  // shown window-modal (a sheet) on it when given
    int defaultButton = 0;      // which button Return presses: 0 action, 1 alternate, 2 cancel
    // Which button Escape (and the window's close button) presses: the one that does nothing. A
    // box of two buttons without a cancel one names it. Unset: the cancel button when there is
    // one, else none, unless the action button is the only one.
    std::optional<Button> escapeButton;
    bool plainText = false;     // the texts are shown as they are, never read as markup
    // The answer taken when nobody is there to answer (the run ends unattended, or a program
    // without windows): the one that lets the run end. Unset: the cancel button when there is
    // one, else the alternate button, else the action button.
    std::optional<Button> endingAnswer;
};

// The answer a box takes when nobody is there to answer it.
Button endingAnswer(const MessageBox& box);
// The buttons that Return and Escape press on the box; Escape none when unset.
Button defaultButtonOf(const MessageBox& box);
std::optional<Button> escapeButtonOf(const MessageBox& box);

// A record of one dialog that was (or would have been) shown.
struct Shown
{
    QString kind;  // "message", "question", "open-file", "save-file", "folder", or a custom kind
    QString title;
    QString message;
    QString explanation;
    QStringList buttons;
    Icon icon = Icon::None;
    bool sheet = false;
    bool plainText = false;
    QString path = {}; // of a file dialog: the file or folder it offers first
    // For a message box: the captions of the buttons that Return and Escape press (empty when a
    // key presses none).
    QString defaultButton = QString();
    QString escapeButton = QString();
};

// Test answerer: answers come from the front of the queue. For a message box the answer
// may be a Button, a button caption (QString) or an int index into the visible buttons;
// for a file dialog it is the path (empty for cancel); for a custom dialog it is whatever
// that dialog returns. When the queue is empty, message boxes take their action button,
// file dialogs are cancelled, and custom dialogs return an invalid QVariant; each such
// dialog is counted in `unanswered`.
class Answerer
{
public:
    // An answer given while the dialog stays open: the function runs in the dialog's place, may
    // turn the event loop as the open dialog's own loop would, and returns the answer.
    using WhileOpen = std::function<QVariant()>;

    // An answer that lets the real dialog come on screen, as with no answerer installed (it is
    // recorded all the same): the test answers it there, as a user would, by keys or clicks.
    struct ForReal
    {
    };
    static QVariant forReal() { return QVariant::fromValue(ForReal()); }

    QList<QVariant> answers;
    QList<Shown> shown;
    int unanswered = 0;

    void add(const QVariant& answer) { answers.append(answer); }
    QVariant next(bool* had);
    Shown last() const { return shown.isEmpty() ? Shown() : shown.last(); }
};

// While a Collector is current on a thread, plain messages shown from that thread (one button,
// nothing to answer) are kept in it instead of being shown, so that work that may fail at
// several steps can tell the user once, in words, with the technical texts as detail.
// Questions are still asked. A collector becomes current on the thread that makes it and stops
// being current when it ends; work run on another thread on its behalf makes it current there
// (see BusyWork).
class Collector
{
public:
    Collector();
    ~Collector();
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    // The kept messages, each its message and explanation joined by a line end.
    QStringList texts() const;
    // The kept messages; the collector is empty afterwards.
    QStringList takeTexts();
    void add(const QString& text);

    static Collector* current();
    // Makes `collector` (or none) current on the calling thread; returns the one it replaces.
    static Collector* makeCurrent(Collector* collector);

private:
    mutable QMutex m_mutex;
    QStringList m_texts;
    Collector* m_previous = nullptr;
};

// Tells, on the event loop's thread, when the real dialogs of the service come and go on screen,
// so that a window shown over the program while work goes on (BusyWork's) can step aside for them:
// a modal window shown after a dialog would keep every key and click from it.
class OnScreen : public QObject
{
    Q_OBJECT
public:
    // How many of them are open now.
    int open() const { return m_open; }
Q_SIGNALS:
    // One has opened or closed.
    void changed();

private:
    friend class OpenDialog;
    int m_open = 0;
};

OnScreen* onScreen();

// The window over which `window`, a window without a parent of its own that answers a command,
// opens: the program's active window, else the one activated last that is still on screen, else
// the main window; none (the screen) when no window of the program is on screen. Dialog windows
// are placed so by the service as they are shown.
QWidget* windowToOpenOver(const QWidget* window);

// Installs an answerer (not owned); nullptr restores the real dialogs.
void setAnswerer(Answerer* answerer);
Answerer* answerer();

// A general message box; returns the button chosen.
Button showMessageBox(const MessageBox& box);
// How many message boxes the calling thread has asked for so far (shown, kept by a Collector or
// answered in their place): work that tells a failure of its own can see whether a step it ran
// has told the user already.
quint64 boxesAskedHere();

// A plain message with one OK button.
void message(const QString& text, const QString& explanation = QString(), QWidget* parent = nullptr,
             Icon icon = Icon::Note, const QString& title = QString());
// Shows, one after another, messages a Collector kept (each its message and explanation).
void showKept(const QStringList& texts, Icon icon = Icon::Note);

// A question with an action and an alternate button: true for the action button. Return presses
// the action button, Escape the alternate one, the answer that does nothing.
bool question(const QString& message, const QString& explanation, const QString& title, QWidget* parent,
              const QString& actionCaption, const QString& alternateCaption);

// File dialogs; an empty result means cancelled. The filter is a Qt name filter ("PDF Format (*.pdf)").
QString getOpenFileName(QWidget* parent, const QString& title, const QString& dir = QString(),
                        const QString& filter = QString());
// A save dialog's prompt, when given, says what is saved beside the name field; it is recorded as
// the dialog's message.
QString getSaveFileName(QWidget* parent, const QString& title, const QString& suggested = QString(),
                        const QString& filter = QString(), const QString& prompt = QString());
QString getExistingDirectory(QWidget* parent, const QString& title, const QString& dir = QString());

// The folder that a save dialog for a document the user keeps (an export) offers first: the
// user's Documents folder, or the home folder when there is none.
QString documentsFolder();

// Any other modal dialog (a calendar pick, a window shown with exec()): `show` runs the real
// dialog and returns its result; under an answerer the queued answer is returned instead.
QVariant custom(const Shown& record, const std::function<QVariant()>& show);

// Shows a dialog window of class W (constructed with the parent) with exec(), through custom(),
// recorded under the window's class name; window-modal on the parent when one is given.
template <typename W>
QVariant execWindow(const QString& kind, const QString& title, QWidget* parent)
{
    Shown record;
    record.kind = kind;
    record.title = title;
    record.sheet = parent != nullptr;
    return custom(record, [parent] {
        W w(parent);
        if (parent)
            w.setWindowModality(Qt::WindowModal);
        return QVariant(w.exec());
    });
}

// Shows the built dialog window with exec(), through custom() under the record given. A test
// answers with a std::function<void(W*)>, its stand-in for the user: it is run on the window
// in place of the modal display.
template <typename W> void execOrDrive(W* window, const Shown& record)
{
    using Driver = std::function<void(W*)>;
    const QVariant answer = custom(record, [window] {
        window->exec();
        return QVariant();
    });
    if (answer.metaType() == QMetaType::fromType<Driver>())
        if (const Driver drive = answer.value<Driver>())
            drive(window);
}

}  // namespace Dialogs

Q_DECLARE_METATYPE(Dialogs::Button)
