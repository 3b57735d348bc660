/*
 * Shows the single alert of the charts window and remembers the wish not to see it again. The two
 * creating functions keep the dialog in s_instance, which turns null when the dialog is deleted on
 * closing, so the next call makes a new one. Finishing the dialog and destroying it both lead to
 * Event_Close, which writes the marker file once if the box is ticked; the charts window looks for
 * that file before it raises the alert.
 */
#include "charts/Window_alert.h"

#include "app/Pictures.h"
#include "controls/ActiveWindowTracking.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>

QPointer<Window_alert> Window_alert::s_instance;

Window_alert::Window_alert(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // The dialog deletes itself, so callers should ask existing() again and not keep the pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(458, 200);

    Canvas1 = new QLabel(this);
    Canvas1->setGeometry(15, 14, 88, 101);
    Canvas1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Canvas1->setPixmap(
        Pictures::get(QStringLiteral("app_icon_88")).scaled(88, 88, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Canvas1->setFocusPolicy(Qt::NoFocus);

    Message = new QLabel(this);
    Message->setGeometry(120, 14, 318, 125);
    Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Message->setWordWrap(true);

    Option = new QCheckBox(QStringLiteral(" Don't Show Again"), this);
    Option->setGeometry(20, 158, 303, 20);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(358, 156, 80, 22);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);

    connect(OKButton, &QPushButton::clicked, this, &Window_alert::OKButton_Action);
    // Every way of closing ends here: OK, the close box, Escape, the program quitting.
    connect(this, &QDialog::finished, this, &Window_alert::Event_Close);
}

Window_alert::~Window_alert()
{
    // Covers an alert destroyed without being closed, for instance along with its parent. The
    // checkbox is still there to be read, since child widgets go after this body.
    Event_Close();
}

Window_alert* Window_alert::instance(QWidget* parent)
{
    // An alert made by unshown() and still hidden is returned as it is, not shown by this call.
    if (!s_instance) {
        s_instance = new Window_alert(parent);
        s_instance->show();
    }
    return s_instance;
}

Window_alert* Window_alert::unshown(QWidget* parent)
{
    if (!s_instance)
        s_instance = new Window_alert(parent);
    return s_instance;
}

Window_alert* Window_alert::existing()
{
    return s_instance.data();
}

void Window_alert::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the opening step runs for the first time only.
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void Window_alert::Event_Open()
{
    setWindowTitle(QStringLiteral("Merrowin Alert"));
}

void Window_alert::OKButton_Action()
{
    close();
}

void Window_alert::Event_Close()
{
    // Closing is followed by destruction, so the second call must find the work done.
    if (m_closed)
        return;
    m_closed = true;
    if (Option->isChecked())
        KestrinShared::WriteAllText(GlobalFunctions::SupportFolder() + QStringLiteral("/ShowChartsAlert"),
                                    QStringLiteral("true"));
}

void Window_alert::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_alert::Event_Activate()
{
    ActiveWindowTracking::activated(this);
}

void Window_alert::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}
