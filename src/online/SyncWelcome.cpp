/*
 * Builds an introduction page with a text, two labels that act as links and a checkbox, and
 * carries out what they ask for. LinkText runs the function it was given when it is pressed; both
 * links end in App::OpenUrl, one with a page of the sync service and the other with a page of the
 * website. The checkbox writes or removes a marker file in the support folder, so the choice
 * outlives the page.
 */
#include "online/SyncWelcome.h"

#include "app/App.h"
#include "online/SyncShared.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinShared.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>

namespace {

// A static text used as a link: underlined, dark blue, the pointing hand over it.
class LinkText : public QLabel
{
public:
    // The function is kept and run on later presses, so what it captures must live as long as the
    // label. Here it captures the page, which is the label's parent and deletes it.
    LinkText(const QString& text, QWidget* parent, std::function<void()> pressed)
        : QLabel(text, parent), m_pressed(std::move(pressed))
    {
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, QColor(0, 0, 160));
        setPalette(p);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QLabel::mousePressEvent(event);
        // The link acts on the press, without waiting for the release. The function is tested
        // because calling an empty std::function throws.
        if (event->button() == Qt::LeftButton && m_pressed)
            m_pressed();
    }

private:
    std::function<void()> m_pressed;
};

} // namespace

SyncWelcome::SyncWelcome(QWidget* parent) : QWidget(parent)
{
    setFixedSize(480, 233);
    StaticText1 = new QLabel(this);
    StaticText1->setGeometry(2, 2, 476, 165);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont big = StaticText1->font();
    big.setPixelSize(12);
    StaticText1->setFont(big);
    // clang-format off
    StaticText1->setText(QStringLiteral(
        "By using the online sync function you can synchronize your data with other applications: the Merrowin Online web application, the Merrowin app for your phone, and "
        "this software (Linux) running on another computer.\n\n"
        "To use the sync functionality you must register an account for access to the Merrowin Online database. Click on the link below to complete the registration."
        " (The account also lets you keep your diary in the Merrowin Online web application, from any browser.)\n\n"
        "If you registered earlier for the Merrowin Online web application or the Merrowin app for your phone, you can use the same username and password."));
    // clang-format on

    StaticText2 =
        new LinkText(QStringLiteral("Register for Merrowin Online"), this, [this] { StaticText2_MouseDown(); });
    StaticText2->setGeometry(2, 180, 203, 20);
    StaticText3 = new LinkText(QStringLiteral("Read our Privacy Policy"), this, [this] { StaticText3_MouseDown(); });
    StaticText3->setGeometry(235, 180, 243, 20);

    ChkSkip = new QCheckBox(QStringLiteral("&Always skip introduction"), this);
    ChkSkip->setGeometry(2, 213, 243, 20);
    // toggled also fires when code changes the box, so a setChecked that alters its state writes
    // or removes the marker just as a click does.
    connect(ChkSkip, &QCheckBox::toggled, this, &SyncWelcome::ChkSkip_Action);
}

QString SyncWelcome::SkipIntroFile()
{
    return QDir(GlobalFunctions::SupportFolder()).filePath(QStringLiteral("SkipSyncIntro"));
}

void SyncWelcome::ChkSkip_Action()
{
    const QString marker = SkipIntroFile();
    if (ChkSkip->isChecked())
        KestrinShared::WriteAllText(marker, QStringLiteral("true"));
    else if (QFileInfo::exists(marker))
        QFile::remove(marker);
}

void SyncWelcome::StaticText2_MouseDown()
{
    // With no opener set, a press does nothing.
    if (App::OpenUrl)
        App::OpenUrl(SyncShared::ServicePage(QStringLiteral("/register.php")));
}

void SyncWelcome::StaticText3_MouseDown()
{
    // The leading slash makes resolved replace the whole path of WebsiteAddress, keeping its
    // scheme, host and port.
    if (App::OpenUrl)
        App::OpenUrl(QUrl(App::WebsiteAddress).resolved(QUrl(QStringLiteral("/privacy-policy.html"))));
}
