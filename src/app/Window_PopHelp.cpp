/*
 * Shows short help in one window that holds a read-only text field and, once the isolate topic was
 * asked for, an HTML viewer; one of the two is visible at a time. ShowTopic gets the window from
 * instance(), fills the right control, shows the window and sets
 * GlobalFunctions::IsHelpWindowShowed, which Event_Close clears. Navigations in the viewer pass
 * through HTMLViewer1_CancelLoad, which hands the maker's addresses to App::OpenUrl. Closing
 * destroys a window made by instance(), so the next topic starts with a new one.
 */
#include "app/Window_PopHelp.h"

#include "app/App.h"
#include "app/ScreenPlacement.h"
#include "app/Window_main.h"
#include "controls/ActiveWindowTracking.h"
#include "controls/TextAreaUndoable.h"
#include "platform/ConfinedWebView.h"
#include "platform/ShellTools.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

// A QPointer turns null by itself when the window is destroyed, which is how instance() notices
// that the old window was closed.
QPointer<Window_PopHelp> Window_PopHelp::s_instance;

namespace {
// Links to the maker's site open in the browser; the help's own pages load in the viewer.
class HelpViewer : public ConfinedWebView
{
public:
    // The viewer is a child of the window and also keeps a guarded pointer to it, so a navigation
    // arriving while the window is going away finds null instead of a dangling pointer.
    explicit HelpViewer(Window_PopHelp* window) : ConfinedWebView(window), m_window(window) {}

protected:
    // The maker's site is tested first, whether or not the navigation came from a click: the
    // window passes the address on and the viewer refuses it. Everything else is left to the rules
    // of ConfinedWebView.
    bool acceptNavigation(const QUrl& url, bool isLinkClick, bool mainFrame) override
    {
        if (m_window && m_window->HTMLViewer1_CancelLoad(url))
            return false;
        return ConfinedWebView::acceptNavigation(url, isLinkClick, mainFrame);
    }

private:
    QPointer<Window_PopHelp> m_window;
};

// clang-format off
const char* const kTopics[] = {
    // 0: the record screen and its strategies.
    "The Record screen is for data collection. Each day you rate your mood, how well you coped, the quality and length of your sleep and your exercise, say whether you took your medications, and tick the items of the three groups that applied to the day. The section \"Stay Well Strategies Today\" lists the things you do to keep yourself well.\r\r"
    "Up to 20 strategies are shown. Use the \"Custom...\" button of the group to add, rename, hide or reorder them, so that the list matches the strategies that are really part of your life.\r\r"
    "If you tick the \"Rate\" column of a strategy in the \"Customize\" window, a rating field from 1 to 10 appears beside it, so that you can record not only that you used the strategy but also how much or how well.\r\r"
    "Every strategy you check is kept with the day. It shows up in the charts, in the report and in the data you export, so that over time you can see which strategies are helping you most and which you tend to drop when you are unwell.",
    // 1: symptoms.
    "Use the section \"Symptoms Today\" to record the symptoms you noticed during the day. Be as specific as you can so that when you examine the details on the Graph and Report you can more easily examine the relationships between your Triggers and Symptoms.\r\r"
    "Up to 20 symptoms are shown. Use the \"Custom...\" button of the group to add your own symptoms, to rename or hide the ones that do not apply to you, and to change their order.\r\r"
    "A symptom can carry a rating field from 1 to 10: tick its \"Rate\" column in the \"Customize\" window. For example, rather than only noting \"Anxiety\", you can record how strong the anxiety was, which makes gradual changes much easier to see.\r\r"
    "Every symptom you check is kept with the day and shows up in the charts, in the report and in the data you export.",
    // 2: triggers.
    "Use the section \"Triggers Today\" to record the events and circumstances that may affect your health. List the things that you know or suspect are detrimental to your health.\r\r"
    "The list starts with eight example fields that are not active until you switch them on. Use the \"Custom...\" button of the group to switch them on, rename them or add your own; up to 20 fields are shown.\r\r"
    "A trigger can carry a rating field from 1 to 10: tick its \"Rate\" column in the \"Customize\" window. For example, you could rate how stressful a day at work was, or how much alcohol you drank.\r\r"
    "Every trigger you check is kept with the day and shows up in the charts, in the report and in the data you export, next to your symptoms.",
    // 3: not asked for.
    "",
    // 4: the report.
    "The Report screen displays the data in a written form that is helpful for analyzing how your triggers are affecting your health, and which strategies for staying well are helping you most.\r\r"
    "By default the report shows your last 7 records. Use the arrows and the calendar buttons of the from and to dates to choose the days you want to see.\r\r"
    "You can change the number of records shown by default in Preferences.\r\r"
    "The report can be printed, or saved as a PDF file to keep or to share with your health professional.",
    // 5: the plan.
    "The Plan screen is the place to bring your understanding of your health together, in a strategy for ongoing health. Use what the charts, the report and the Isolate screen have taught you about your triggers, your early symptoms and the strategies that keep you well.\r\r"
    "The plan is a living document. Return to it regularly and keep it up to date as you learn more about yourself; a plan that reflects your experience is far more useful than one written once and forgotten.\r\r"
    "Use the drop-down menu of the bar above to work on one section at a time, or choose \"All\" to see the whole plan.\r\r"
    "The plan can be printed, or saved as a PDF file, so that you can share it with the people you trust and with your health professional.",
};
// clang-format on
} // namespace

// Creates only the text field and the button; the costlier HTML viewer waits for viewer().
Window_PopHelp::Window_PopHelp(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Help"));
    setFixedSize(540, 373);
    EditField1 = new TextAreaUndoable(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setGeometry(0, 0, 540, 373);
    EditField1->setReadOnly(true);
    EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont f = EditField1->font();
    f.setPixelSize(13);
    EditField1->setFont(f);
    PushButton1 = new QPushButton(QStringLiteral("Close"), this);
    // With x at 552 and y at -48 the button lies outside the fixed 540 by 373 area and is not
    // seen. The Escape shortcut below calls the same method.
    PushButton1->setGeometry(552, -48, 80, 20);
    connect(PushButton1, &QPushButton::clicked, this, &Window_PopHelp::PushButton1_Action);
    // Escape closes the window as its button does, wherever the keyboard's focus is in it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &Window_PopHelp::PushButton1_Action);
}

Window_PopHelp::~Window_PopHelp() = default;

// The window has no parent, so nothing else deletes it: WA_DeleteOnClose makes closing it the end
// of its life. The attribute is set here and not in the constructor, so a window constructed
// directly stays in memory after closing. Callers should not keep the pointer beyond a close.
Window_PopHelp* Window_PopHelp::instance()
{
    if (!s_instance) {
        s_instance = new Window_PopHelp;
        s_instance->setAttribute(Qt::WA_DeleteOnClose);
    }
    return s_instance;
}

// Unlike instance(), this creates nothing and gives null when no help window exists, so it suits a
// mere check.
Window_PopHelp* Window_PopHelp::existing()
{
    return s_instance.data();
}

// Creates the viewer on the first call and returns the same one afterwards. It starts hidden and
// to the right of the visible area (x 552 in a window 540 wide); ShowTopic moves it over the text
// field.
ConfinedWebView* Window_PopHelp::viewer()
{
    if (!HTMLViewer1) {
        HTMLViewer1 = new HelpViewer(this);
        HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
        HTMLViewer1->setGeometry(552, 0, 540, 373);
        HTMLViewer1->hide();
    }
    return HTMLViewer1;
}

QString Window_PopHelp::TopicText(int topic)
{
    // The bounds match the six entries of kTopics. Topic 3 is in range but its entry is empty, and
    // topic 6, the isolate page, has no text here. A new entry needs the upper bound raised as
    // well, and must not take number 6, which ShowTopic handles first.
    if (topic < 0 || topic > 5)
        return {};
    // The texts separate paragraphs with two carriage returns, which become two line feeds and so
    // show as an empty line between paragraphs.
    return QString::fromUtf8(kTopics[topic]).replace(QLatin1String("\r"), QLatin1String("\n"));
}

// Builds the page in memory; ShowTopic writes it to disk. The declared character set is UTF-8, so
// the file has to be written in that encoding if the text ever goes beyond ASCII.
QString Window_PopHelp::IsolatePage()
{
    QString html = QStringLiteral(
        "<html>\r<head>\r<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r"
        "<title>Isolate</title>\r</head>\r<body bgcolor=\"#FFFFFF\">\r"
        "<span style=\"font-family: Arial; font-size: 10pt\">\r"
        "<p>Isolate is an easy-to-use interface for you to quickly filter your data. You can search on any field "
        "you record: the sliders of the core data, the ratings and checks of your strategies, triggers and "
        "symptoms, and the text of your notes.</p>\r"
        "<p>Each criterion can carry conditions for the day before and the day after, so that you can look for "
        "patterns over several days, such as what tends to happen before a bad day.</p>\r"
        "<p>The days that match are listed below the criteria. Each row has links that open that day on the "
        "Record screen, in the Charts, or in the Report.</p>\r"
        "<p>Click the grey triangles to show or hide the conditions for the day before and the day after. Use the "
        "\"+\" and \"-\" buttons to add or remove criteria.</p>\r"
        "<p>Choose \"All\" when every criterion must hold, or \"Any\" when one of them is enough.</p>\r");
    const char* const examples[] = {
        "Example 1: the days on which your mood was below 5.",
        "Example 2: the days on which your mood was below 5, while on the day before it was above 6.",
        "Example 3: consecutive days on which you slept less than 6 hours.",
        "Example 4: the days on which the symptom \"Anger\" was checked or your notes contain the word "
        "\"angry\".",
    };
    // The picture names are relative, so the page must lie in the same folder as the pictures. The
    // first arg fills %1 with the example and the second fills %2 with the number: i = 0 gives
    // pic001.jpg and i = 3 gives pic004.jpg. An example text containing a percent sign and a digit
    // would disturb the second replacement.
    for (int i = 0; i < 4; ++i) {
        html += QStringLiteral("<p>%1</p>\r<table border=\"1\" width=\"502\" style=\"border-collapse: collapse\">"
                               "<tr><td><img src=\"pic00%2.jpg\" width=\"500\" height=\"344\"></td></tr></table>\r")
                    .arg(QLatin1String(examples[i]))
                    .arg(i + 1);
    }
    html += QStringLiteral("</span>\r</body>\r</html>\r");
    return html;
}

bool Window_PopHelp::IsMakersSite(const QUrl& url)
{
    const QString host = url.host().toLower();
    QString makers = QUrl(App::WebsiteAddress).host().toLower();
    if (makers.startsWith(QLatin1String("www.")))
        makers = makers.mid(4);
    // Addresses of local files normally have no host, so the help page itself ends here with false
    // and stays in the viewer. The test on the maker's host matters as well: with an empty one,
    // the suffix below would be a lone dot.
    if (host.isEmpty() || makers.isEmpty())
        return false;
    // The dot is part of the comparison: if the maker's host were maker.example,
    // help.maker.example would match but notmaker.example would not.
    return host == makers || host.endsWith(QLatin1Char('.') + makers);
}

// Topic 6 is the isolate page; other numbers go to the text field, which stays empty for those
// TopicText does not know. An exception at any step is swallowed here, so the caller is not told
// that the help could not be shown.
void Window_PopHelp::ShowTopic(int topic)
{
    try {
        Window_PopHelp* w = instance();
        if (topic == 6) {
            // A private folder of this run, never a fixed name in the shared temporary folder.
            const QString temp = App::PrivateTempFolder();
            const QString source = KestrinShared::GetResourceFolder() + QStringLiteral("/isolate_resources");
            // Without a private folder the method ends before the window is filled, shown or
            // raised, and the shown flag keeps its value.
            if (temp.isEmpty())
                return;
            // The target folder exists, so cp places the source below it as isolate_resources, the
            // folder the page is written to. On a second call -f lets cp replace copies it cannot
            // open for writing. The arguments go as a list, so spaces in a path need no quoting.
            const ShellTools::Result copy = ShellTools::run(
                QStringLiteral("cp"), {QStringLiteral("-R"), QStringLiteral("-f"), QStringLiteral("-p"), source, temp});
            // Whatever cp prints is logged, but it does not stop the help.
            const QString output = QString::fromLocal8Bit(copy.output + copy.errors).trimmed();
            if (!output.isEmpty())
                KestrinAssert::OutputLog(false, QStringLiteral("Window_main.ShowPopHelp"),
                                         QStringLiteral("Copy help files to resource folder"), output, false);
            const QString folder = temp + QStringLiteral("/isolate_resources");
            // Makes sure that the folder exists even when the copy failed, so the page can still
            // be written and its text read without the pictures.
            QDir().mkpath(folder);
            const QString page = folder + QStringLiteral("/MerrowinIsolate.html");
            KestrinShared::WriteAllText(page, IsolatePage());
            w->EditField1->hide();
            ConfinedWebView* view = w->viewer();
            view->show();
            // Moves the viewer from its place beyond the right edge to where the hidden text field
            // is; the vertical position stays as it was.
            view->move(w->EditField1->x(), view->y());
            w->LoadedPage = QUrl::fromLocalFile(page);
            view->loadConfined(page);
        } else {
            w->EditField1->setPlainText(TopicText(topic));
            w->EditField1->show();
            // The field is tested directly because viewer() would create an HTML viewer just to
            // hide it.
            if (w->HTMLViewer1)
                w->HTMLViewer1->hide();
        }
        // The window opens over the main window.
        if (!w->isVisible())
            ScreenPlacement::centreOver(w, Window_main::instance());
        w->show();
        w->raise();
        // Set last, after the window is shown, so that a failure in an earlier step does not leave
        // the flag claiming a window that never appeared.
        GlobalFunctions::IsHelpWindowShowed = true;
    } catch (...) {
    }
}

void Window_PopHelp::PushButton1_Action()
{
    // Goes through closeEvent, so the flag is cleared the same way as when the window is closed
    // from its title bar.
    close();
}

bool Window_PopHelp::HTMLViewer1_CancelLoad(const QUrl& url)
{
    // False means only that the address is not the maker's; HelpViewer then lets the base class
    // decide whether it may load.
    if (!IsMakersSite(url))
        return false;
    App::OpenUrl(url);
    return true;
}

void Window_PopHelp::changeEvent(QEvent* event)
{
    // The base class handles the change first; then the event goes to ActiveWindowTracking with
    // the two handlers it may call.
    QWidget::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_PopHelp::closeEvent(QCloseEvent* event)
{
    // Runs while the window still exists, before WA_DeleteOnClose can remove it.
    Event_Close();
    QWidget::closeEvent(event);
}

void Window_PopHelp::Event_Activate()
{
    ActiveWindowTracking::activated(this);
}

void Window_PopHelp::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}

void Window_PopHelp::Event_Close()
{
    GlobalFunctions::IsHelpWindowShowed = false;
}
