/*
 * Fetches an account's research answers, shows them in a modal form and posts the edited answers
 * back as JSON. Show() displays the form and starts the download at once; the answer controls stay
 * disabled until EnableControls() runs. A reply is parsed and checked whole before apply() moves
 * its values into the controls and m_loaded is set. Both buttons lead to buttonRule(), which sends
 * through SubmitResearch() and closes. m_loaded decides whether a submit needs confirmation,
 * m_sending blocks clicks and closing during the post, and m_closed tells Show() that the form
 * went away while loading.
 */
#include "online/Window_research.h"

#include "app/App.h"
#include "controls/DateTimeBox.h"
#include "controls/ProgressWheel.h"
#include "database/GlobalFunctionsDB.h"
#include "database/MerDatabase.h"
#include "database/MerSettings.h"
#include "online/APIRequest.h"
#include "online/DownloadReader.h"
#include "online/ReplyNode.h"
#include "online/SyncShared.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "support/KestrinAssert.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <optional>

namespace {

// Points to the form on Show()'s stack. The destructor clears it, so existing() gives null once
// that call is over; a form constructed directly is not registered here.
QPointer<Window_research> s_open;

// The service's names for the two calls. The download reply has to repeat kDownload in its
// function element, or DownloadResearch() drops it without a message.
const char* const kDownload = "get_research_desktop";
const char* const kSubmit = "save_research_desktop";

// The account of this diary's settings: read again first where a restore could not, and nothing
// (after `notDone` was told) while they cannot be read, so that no call names another account.
std::optional<QString> webUserName(const QString& notDone)
{
    // The two ways of having no name differ for the callers: without a database or settings object
    // the result is an empty string and the request still goes out, while nullopt makes both
    // callers return before anything is sent.
    MerDatabase* db = GlobalFunctions::db.get();
    if (!db || !db->Setting)
        return QString();
    if (!db->EnsureRead(db->Setting.get(), notDone))
        return std::nullopt;
    // The name is copied while the database's access mutex is held. The lock ends with the return,
    // so the network call that follows does not hold it.
    QMutexLocker lock(&db->accessMutex());
    return db->Setting->WebUserName;
}

// A JSON string: the quotation mark, the reverse solidus and the control characters escaped,
// everything else as it is.
QString jsonString(const QString& text)
{
    // Builds the quoted form in one pass. The three characters a, quotation mark, b come out as
    // six: the opening quote, a, a backslash, the quotation mark, b and the closing quote.
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\b':
            out += QStringLiteral("\\b");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// The size in points goes to setPixelSize(), so it is a height in pixels. Vertical centring is
// added to whatever alignment the caller gives. The parent owns the label, which is why callers
// may ignore the returned pointer.
QLabel* label(const QString& text, QWidget* parent, const QRect& geometry, int points, Qt::Alignment alignment)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(geometry);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(alignment | Qt::AlignVCenter);
    QFont f = l->font();
    f.setPixelSize(points);
    l->setFont(f);
    return l;
}

// The menu starts disabled and without a choice. Filling an empty combo box selects its first row,
// and GenerateData() would send that row as an answer nobody gave; at index -1 currentText() is
// empty and an empty string goes out instead.
QComboBox* popup(const QStringList& rows, QWidget* parent, const QRect& geometry)
{
    auto* p = new QComboBox(parent);
    p->setGeometry(geometry);
    p->addItems(rows);
    // No row is chosen until the profile or the user chooses one.
    p->setCurrentIndex(-1);
    QFont f = p->font();
    f.setPixelSize(11);
    p->setFont(f);
    p->setEnabled(false);
    return p;
}

QRadioButton* radio(const QString& text, QWidget* canvas, const QRect& geometry)
{
    auto* r = new QRadioButton(text, canvas);
    r->setGeometry(geometry);
    QFont f = r->font();
    f.setPixelSize(11);
    r->setFont(f);
    r->setEnabled(false);
    return r;
}

} // namespace

// The texts of these lists are the stored values themselves: apply() finds a loaded value by its
// exact spelling and GenerateData() sends the text of the chosen row. After a row is reworded, a
// profile holding the old text loads with no selection, and the next submit sends an empty answer
// in its place.
const QStringList Window_research::UseRows = {QStringLiteral("Depression"),
                                              QStringLiteral("Self-Help / Self Improvement"),
                                              QStringLiteral("Bipolar Disorder"),
                                              QStringLiteral("ADHD"),
                                              QStringLiteral("Anxiety Disorder"),
                                              QStringLiteral("Other Mental Illness"),
                                              QStringLiteral("Physical Illness"),
                                              QStringLiteral("None of the Above"),
                                              QStringLiteral("N/A")};
const QStringList Window_research::ProfessionalRows = {
    QStringLiteral("Family Doctor"),       QStringLiteral("Psychologist"),
    QStringLiteral("Psychiatrist"),        QStringLiteral("Social Worker"),
    QStringLiteral("Mental Health Nurse"), QStringLiteral("Licensed Professional Counselor"),
    QStringLiteral("None of the Above"),   QStringLiteral("N/A")};
// "N/A" is a choice like the others and is sent as text, unlike a menu left without a selection,
// which sends an empty string.
const QStringList Window_research::TreatmentRows = {QStringLiteral("Cognitive Behavioral Therapy"),
                                                    QStringLiteral("Behavior Therapy"),
                                                    QStringLiteral("Other Psychotherapies"),
                                                    QStringLiteral("Alternative Therapies"),
                                                    QStringLiteral("Medications"),
                                                    QStringLiteral("Dietary Supplements"),
                                                    QStringLiteral("ECT"),
                                                    QStringLiteral("None of the Above"),
                                                    QStringLiteral("N/A")};

QUrl Window_research::PrivacyPolicyAddress()
{
    // Resolving a relative address replaces what follows the last slash of the base path: a base
    // ending in /en/ gives /en/privacy-policy.html, and so does one ending in /en/index.html.
    return QUrl(App::WebsiteAddress).resolved(QUrl(QStringLiteral("privacy-policy.html")));
}

Window_research* Window_research::existing()
{
    return s_open;
}

// The order counts. The digest must be in place before DownloadResearch() puts it into the
// request, and the form is shown first so that it is visible during the wait. The digest is
// cleared on the way out whether or not the modal part ran.
void Window_research::Show(const QString& passwordDigest)
{
    Window_research window;
    s_open = &window;
    window.Password = passwordDigest;
    window.show();
    window.DownloadResearch();
    // Closed while the profile loaded: nothing more to show.
    if (!window.m_closed) {
        Dialogs::Shown record;
        record.kind = QStringLiteral("Window_research");
        record.title = QStringLiteral("Research");
        Dialogs::execOrDrive(&window, record);
    }
    window.Password.clear();
}

Window_research::Window_research(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Research"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFixedSize(475, 520);

    StaticText11 =
        label(QStringLiteral("We are committed to contributing to mental-health research, and one way we do so is by "
                             "collecting data for scientific research studies.\n\n"
                             "If you are willing to have your data used for this purpose, please say so below. Text in "
                             "the Notes section and personally identifiable data are not included, so the information "
                             "collected is anonymous.\n\n"
                             "You can change your choice at any time through the sync service."),
              this, QRect(20, 14, 435, 130), 11, Qt::AlignLeft);
    // label() adds vertical centring, which does not suit a text of several paragraphs; this call
    // replaces the whole alignment, so the text starts at the top.
    StaticText11->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText11->setWordWrap(true);
    StaticText9 = label(QStringLiteral("I give permission for the use of my data for research"), this,
                        QRect(19, 155, 169, 34), 11, Qt::AlignRight);
    StaticText9->setWordWrap(true);
    auto* Canvas2 = new QWidget(this);
    Canvas2->setGeometry(203, 160, 252, 20);
    RbnYes = radio(QStringLiteral("Yes"), Canvas2, QRect(0, 0, 78, 20));
    RbnNo = radio(QStringLiteral("No"), Canvas2, QRect(90, 0, 100, 20));
    label(QStringLiteral("Date of Birth"), this, QRect(20, 210, 168, 20), 11, Qt::AlignRight);
    DateSetter = new DateTimeBox(this);
    DateSetter->setGeometry(203, 211, 252, 19);
    DateSetter->setMode(1);
    // The lower limit for birth years. DownloadResearch() uses it too and refuses a loaded date
    // from before 1904.
    DateSetter->YearStart = 1904;
    DateSetter->setEnabled(false);
    connect(DateSetter, &DateTimeBox::Open, this, &Window_research::DateSetter_Open);
    label(QStringLiteral("Sex"), this, QRect(20, 242, 168, 20), 11, Qt::AlignRight);
    auto* Canvas1 = new QWidget(this);
    Canvas1->setGeometry(203, 242, 252, 20);
    RbnMale = radio(QStringLiteral("Male"), Canvas1, QRect(0, 0, 84, 20));
    RbnFemale = radio(QStringLiteral("Female"), Canvas1, QRect(90, 0, 100, 20));
    // Each pair has a group of its own, so choosing a sex leaves the permission answer alone. No
    // button is checked at first; left that way, GenerateData() sends an empty sex and the
    // permission "f".
    auto* permission = new QButtonGroup(this);
    permission->addButton(RbnYes);
    permission->addButton(RbnNo);
    auto* sex = new QButtonGroup(this);
    sex->addButton(RbnMale);
    sex->addButton(RbnFemale);
    label(QStringLiteral("Primary Use of Merrowin"), this, QRect(20, 274, 168, 20), 11, Qt::AlignRight);
    Ppm1stUse = popup(UseRows, this, QRect(203, 275, 252, 20));
    label(QStringLiteral("Secondary Use of Merrowin"), this, QRect(20, 306, 168, 20), 11, Qt::AlignRight);
    Ppm2ndUse = popup(UseRows, this, QRect(203, 307, 252, 20));
    label(QStringLiteral("Primary Health Professional"), this, QRect(20, 338, 168, 20), 11, Qt::AlignRight);
    Ppm1stHealth = popup(ProfessionalRows, this, QRect(203, 339, 252, 20));
    label(QStringLiteral("Secondary Health Professional"), this, QRect(20, 370, 168, 20), 11, Qt::AlignRight);
    Ppm2ndHealth = popup(ProfessionalRows, this, QRect(203, 371, 252, 20));
    label(QStringLiteral("Primary Treatment"), this, QRect(20, 402, 168, 20), 11, Qt::AlignRight);
    Ppm1stTreat = popup(TreatmentRows, this, QRect(203, 403, 252, 20));
    label(QStringLiteral("Secondary Treatment"), this, QRect(20, 434, 168, 20), 11, Qt::AlignRight);
    Ppm2ndTreat = popup(TreatmentRows, this, QRect(203, 435, 252, 20));
    StaticText10 = label(QStringLiteral("Our Privacy Policy"), this, QRect(20, 480, 168, 20), 12, Qt::AlignHCenter);
    StaticText10->setStyleSheet(QStringLiteral("QLabel { color: rgb(0, 0, 160); }"));
    QFont link = StaticText10->font();
    link.setUnderline(true);
    StaticText10->setFont(link);
    // A QLabel has no signal for a plain click, so eventFilter() watches its mouse presses and
    // opens the page.
    StaticText10->installEventFilter(this);
    ProgWheel = new ProgressWheel(this);
    ProgWheel->setGeometry(231, 482, 16, 16);
    ProgWheel->hide();
    OKButton = new QPushButton(QStringLiteral("Submit"), this);
    OKButton->setGeometry(268, 480, 90, 20);
    OKButton->setDefault(true);
    OKButton->setEnabled(false);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(365, 480, 90, 20);
    CancelButton->setAutoDefault(false);
    connect(OKButton, &QPushButton::clicked, this, &Window_research::OKButton_Action);
    connect(CancelButton, &QPushButton::clicked, this, &Window_research::CancelButton_Action);

    // These run last because they read what was built above: the label's geometry and the captions
    // that Event_Open() passes from one button to the other.
    StaticText9_Open();
    StaticText10_Open();
    Event_Open();
}

Window_research::~Window_research()
{
    // The comparison keeps the destruction of an unregistered form from clearing the pointer to
    // the one Show() is displaying.
    if (s_open == this)
        s_open = nullptr;
}

// ---- Opening ----------------------------------------------------------------------------------

void Window_research::DateSetter_Open()
{
    // The current year ends the range of birth years, matching the upper limit that
    // DownloadResearch() applies to a loaded date.
    DateSetter->YearEnd = Clock::currentDateTime().date().year();
    for (QComboBox* menu : {DateSetter->PpmDay, DateSetter->PpmMonth, DateSetter->PpmYear}) {
        QFont f = menu->font();
        f.setPixelSize(11);
        menu->setFont(f);
    }
    DateSetter->PpmHour->hide();
}

void Window_research::StaticText9_Open()
{
    // Widens the label to the left and keeps its right edge: x goes from 19 to 14 and the width
    // from 169 to 174, so the text still ends at 188, level with the captions below it.
    StaticText9->setGeometry(StaticText9->x() - 5, StaticText9->y(), StaticText9->width() + 5, StaticText9->height());
}

void Window_research::StaticText10_Open()
{
    StaticText10->setCursor(Qt::PointingHandCursor);
}

void Window_research::Event_Open()
{
    // The platform's order: Cancel on the left, the default Submit on the right. "Submit" waits
    // for the profile: until it has loaded, sending would replace it blindly.
    CancelButton->setText(OKButton->text());
    // The two members trade roles here. CancelButton, placed at the right, now reads "Submit" and
    // is the default, and OKButton reads "Cancel". The caption has to be copied across before
    // OKButton's text is overwritten, and buttonRule() must go by the caption, not by the member.
    CancelButton->setDefault(true);
    CancelButton->setEnabled(false);
    OKButton->setText(QStringLiteral("Cancel"));
    OKButton->setDefault(false);
    OKButton->setAutoDefault(false);
}

void Window_research::EnableControls()
{
    // The search covers the whole tree, so the radio buttons inside the two canvases are reached
    // as well. It also runs after a failed download: the form becomes usable, and m_loaded, still
    // false, makes buttonRule() ask before it sends.
    for (QWidget* control : findChildren<QWidget*>())
        control->setEnabled(true);
    ProgWheel->hide();
}

// ---- Buttons ----------------------------------------------------------------------------------

void Window_research::OKButton_Action()
{
    buttonRule(OKButton);
}

void Window_research::CancelButton_Action()
{
    buttonRule(CancelButton);
}

void Window_research::buttonRule(QPushButton* pressed)
{
    // Ignores a click that arrives while a post is under way; it would start a second post or try
    // to close the form under the first.
    if (m_sending)
        return;
    if (pressed->text() != QLatin1String("Cancel")) {
        if (!m_loaded) {
            // Return keeps the service's profile: only a deliberate Submit replaces it.
            Dialogs::MessageBox box;
            box.title = QStringLiteral("Research");
            box.message = QStringLiteral("Your saved research profile could not be loaded.");
            box.explanation = QStringLiteral("Submitting now replaces the profile kept by the online service with "
                                             "what this form shows. Do you want to submit it anyway?");
            box.icon = Dialogs::Icon::Question;
            box.actionCaption = QStringLiteral("Submit");
            box.cancelCaption = QStringLiteral("Cancel");
            box.defaultButton = 2;
            box.parent = this;
            // Declining returns without close(), so the form stays open with its entries.
            if (Dialogs::showMessageBox(box) != Dialogs::Button::Action)
                return;
        }
        m_sending = true;
        SubmitResearch();
        // Cleared before close(), because QDialog turns the closing of a visible dialog into a
        // call of done(), and done() does nothing while the flag is set. The form closes whatever
        // the post's outcome was.
        m_sending = false;
    }
    close();
}

void Window_research::done(int result)
{
    // No close while the profile is being sent: the answer belongs to this form.
    if (m_sending)
        return;
    // The close box, Escape and close() on the visible form all arrive here. Show() reads the flag
    // after the download and skips the modal display if the user has already left.
    m_closed = true;
    QDialog::done(result);
}

void Window_research::StaticText10_MouseDown()
{
    App::OpenUrl(PrivacyPolicyAddress());
}

bool Window_research::eventFilter(QObject* watched, QEvent* event)
{
    // A press of any mouse button opens the page. The event is not consumed; the base class
    // decides what happens to it next.
    if (watched == StaticText10 && event->type() == QEvent::MouseButtonPress && StaticText10->isEnabled())
        StaticText10_MouseDown();
    return QDialog::eventFilter(watched, event);
}

// ---- The exchange with the service -------------------------------------------------------------

void Window_research::DownloadResearch()
{
    const std::optional<QString> user = webUserName(QStringLiteral("Your research profile could not be loaded"));
    // The controls are opened although nothing was loaded. A submit from this state needs the
    // confirmation, since m_loaded is still false.
    if (!user) {
        EnableControls();
        return;
    }
    ProgWheel->show();
    APIRequest request{QString::fromLatin1(kDownload)};
    request.Set(QStringLiteral("user"), *user);
    request.Set(QStringLiteral("pwd"), Password);
    const QString reply = SyncShared::PostBlocking(request, 30);
    const QPointer<Window_research> self(this);
    if (!self)
        return;
    if (reply.isEmpty()) {
        EnableControls();
        return;
    }
    const auto unreadable = [&] {
        // The log gets the function's name and the reply's length but not its text, so no answers
        // from the profile end up there.
        KestrinAssert::OutputLog(false, QStringLiteral("Window_research.DownloadResearch"), QString(),
                                 QStringLiteral("%1: the reply (status 200, %2 characters) could not be read.")
                                     .arg(QString::fromLatin1(kDownload))
                                     .arg(reply.size()));
        EnableControls();
    };
    const std::optional<ReplyNode> root = ReplyNode::Parse(reply);
    if (!root) {
        unreadable();
        return;
    }
    if (!root->HasChildren()) {
        SyncShared::ShowMessage(QStringLiteral("Failed to parse data returned by the server (no node found)."));
        EnableControls();
        return;
    }
    // The whole reply is read before anything is shown: a refused or unreadable reply fills
    // nothing, so that "Submit" never sends half a profile as if it had been loaded.
    bool echoed = false;
    bool typeSeen = false;
    bool succeeded = true;
    QList<QPair<QString, QString>> items;
    try {
        // The elements may come in any order, since echoed and typeSeen are tested after the loop.
        // A different function name or an error_code ends the reading at once. With several type
        // elements all must be "S", because succeeded cannot turn true again.
        for (const ReplyNode& child : root->Children) {
            if (child.Is("function")) {
                if (!DownloadReader::Is(child.Text(), kDownload)) {
                    EnableControls();
                    return;
                }
                echoed = true;
            } else if (child.Is("type")) {
                typeSeen = true;
                succeeded = succeeded && DownloadReader::Is(child.Text(), "S");
            } else if (child.Is("data")) {
                for (const ReplyNode& item : child.Children) {
                    // A usable item has a first child that itself has children. Text between the
                    // elements and items with less in them are passed over and do not make the
                    // reply unreadable.
                    if (item.IsText || !item.HasChildren() || !item.First().HasChildren())
                        continue;
                    items.append({item.PairName(), item.PairValue()});
                }
            } else if (child.Is("error_code")) {
                SyncShared::ShowMessage(
                    QStringLiteral("An internal error occurred (Window_research.DownloadResearch)."));
                EnableControls();
                return;
            }
        }
    } catch (const ReplyFault&) {
        // A fault raised anywhere in the loop ends here with the form still untouched, as the loop
        // collects items and shows none.
        unreadable();
        return;
    }
    // A reply that does not name the call is not taken as its answer; the form opens unfilled and
    // without a message.
    if (!echoed) {
        EnableControls();
        return;
    }
    if (!typeSeen || !succeeded) {
        SyncShared::ShowMessage(QStringLiteral("Failed to get data for research."));
        EnableControls();
        return;
    }
    // Every value is checked before any is shown.
    for (const auto& [key, value] : items) {
        // An empty birthday means that none is stored, and it passes. The text 1985-02-30 gives an
        // invalid QDate whose year() is 0; that lies below 1904, so the whole reply is refused.
        // apply() relies on this and parses the date without testing it again.
        if (DownloadReader::Is(key, "research_user_birthday") && !value.isEmpty()) {
            const QDate day = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            if (!SyncShared::IsDayText(value) || day.year() < DateSetter->YearStart ||
                day.year() > Clock::currentDateTime().date().year()) {
                unreadable();
                return;
            }
        }
    }
    for (const auto& [key, value] : items)
        apply(key, value);
    // Set once the last value has been applied. A successful reply without any items counts as
    // loaded too: the account has no answers yet, and a submit replaces nothing the user has not
    // seen.
    m_loaded = true;
    EnableControls();
}

// The result says whether the key is known, not whether the value was usable: a text missing from
// a menu changes nothing and still gives true.
bool Window_research::apply(const QString& key, const QString& value)
{
    const auto choose = [&value](QComboBox* menu) {
        const int row = menu->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (row >= 0)
            menu->setCurrentIndex(row);
    };
    if (DownloadReader::Is(key, "research_user_birthday")) {
        if (!value.isEmpty()) {
            const QDate day = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            DateSetter->setDate(Date(day.year(), day.month(), day.day()));
        }
    } else if (DownloadReader::Is(key, "research_user_sex")) {
        if (!value.isEmpty()) {
            // 0 is female and 1 is male, the digits GenerateData() writes. Another number leaves
            // the buttons as they are.
            const qint32 sex = SyncShared::IntVal(value);
            if (sex == 0)
                RbnFemale->setChecked(true);
            else if (sex == 1)
                RbnMale->setChecked(true);
        }
    } else if (DownloadReader::Is(key, "research_primary_use")) {
        choose(Ppm1stUse);
    } else if (DownloadReader::Is(key, "research_secondary_use")) {
        choose(Ppm2ndUse);
    } else if (DownloadReader::Is(key, "research_primary_prof")) {
        choose(Ppm1stHealth);
    } else if (DownloadReader::Is(key, "research_secondary_prof")) {
        choose(Ppm2ndHealth);
    } else if (DownloadReader::Is(key, "research_primary_treat")) {
        choose(Ppm1stTreat);
    } else if (DownloadReader::Is(key, "research_secondary_treat")) {
        choose(Ppm2ndTreat);
    } else if (DownloadReader::Is(key, "research_on")) {
        if (value == QLatin1String("t"))
            RbnYes->setChecked(true);
        else if (value == QLatin1String("f"))
            RbnNo->setChecked(true);
    } else {
        return false;
    }
    return true;
}

// The keys match those in apply(), with research_user_id added, so the two lists have to change
// together. Unanswered questions are sent as empty strings, except the permission, which is "f"
// unless Yes is checked.
QString Window_research::GenerateData(const QString& user) const
{
    // A birth date counts only when its year, month and day are all chosen: the box would make a
    // day of the menus that are not (January 1985 without a day reads as 1984-12-31).
    const bool dated = DateSetter->PpmYear->currentIndex() >= 0 && DateSetter->PpmMonth->currentIndex() >= 0 &&
                       DateSetter->PpmDay->currentIndex() >= 0;
    const Date birthday = DateSetter->Date();
    const QString sex = RbnFemale->isChecked() ? QStringLiteral("0")
                        : RbnMale->isChecked() ? QStringLiteral("1")
                                               : QString();
    const QList<QPair<const char*, QString>> members = {
        {"research_user_id", user},
        {"research_user_birthday", dated ? birthday.SQLDate() : QString()},
        {"research_user_sex", sex},
        {"research_primary_use", Ppm1stUse->currentText()},
        {"research_secondary_use", Ppm2ndUse->currentText()},
        {"research_primary_prof", Ppm1stHealth->currentText()},
        {"research_secondary_prof", Ppm2ndHealth->currentText()},
        {"research_primary_treat", Ppm1stTreat->currentText()},
        {"research_secondary_treat", Ppm2ndTreat->currentText()},
        {"research_on", RbnYes->isChecked() ? QStringLiteral("t") : QStringLiteral("f")},
    };
    QString json = QStringLiteral("{");
    for (const auto& [key, value] : members) {
        // The opening brace alone has size 1, so the first member gets no comma and the later ones
        // do.
        if (json.size() > 1)
            json += QLatin1Char(',');
        json += jsonString(QString::fromLatin1(key)) + QLatin1Char(':') + jsonString(value);
    }
    return json + QLatin1Char('}');
}

void Window_research::SubmitResearch()
{
    const std::optional<QString> user = webUserName(QStringLiteral("Your research profile was not sent"));
    if (!user)
        return;
    // Nothing here hides the wheel again, because buttonRule() closes the form as soon as this
    // method returns.
    ProgWheel->show();
    APIRequest request{QString::fromLatin1(kSubmit)};
    request.Set(QStringLiteral("user"), *user);
    request.Set(QStringLiteral("pwd"), Password);
    request.Set(QStringLiteral("research_data"), GenerateData(*user));
    const QString reply = SyncShared::PostBlocking(request, 20);
    // The reply is searched as text and not parsed, so the success element must appear exactly in
    // this spelling, without spaces inside. An empty reply fails the test as well and brings up
    // the message.
    if (!reply.contains(QLatin1String("<type>S</type>")))
        SyncShared::ShowMessage(QStringLiteral("An internal error occurred when submitting the data for research."));
}
