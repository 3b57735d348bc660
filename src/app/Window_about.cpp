#include "app/Window_about.h"

#include "app/App.h"
#include "app/Pictures.h"
#include "app/ScreenPlacement.h"
#include "controls/ActiveWindowTracking.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#ifndef MERROWIN_BUILD_NUMBER
// A build that does not define the number still compiles and shows 0 as the last part of the
// version.
#define MERROWIN_BUILD_NUMBER 0
#endif

QPointer<Window_about> Window_about::s_instance;

Window_about::Window_about(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("About Merrowin"));
    // The size is fixed, so the absolute positions below need no layout; a longer text has to fit
    // its own rectangle.
    setFixedSize(240, 313);

    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setGeometry(80, 273, 80, 20);
    PushButton1->setDefault(true);
    PushButton1->setAutoDefault(true);

    StaticText1 = new QLabel(QStringLiteral("Merrowin"), this);
    StaticText1->setGeometry(70, 153, 100, 20);
    StaticText1->setAlignment(Qt::AlignCenter);
    QFont bold = StaticText1->font();
    bold.setBold(true);
    StaticText1->setFont(bold);

    StaticText2 = new QLabel(QStringLiteral("Version "), this);
    StaticText2->setGeometry(55, 174, 130, 20);
    StaticText2->setAlignment(Qt::AlignCenter);

    StaticText3 = new QLabel(this);
    StaticText3->setGeometry(20, 211, 200, 56);
    StaticText3->setAlignment(Qt::AlignCenter);
    StaticText3->setWordWrap(true);
    StaticText3->setText(QStringLiteral("Copyright \u00A9 The Merrowin developers.\nAll rights reserved.\n"
                                        "A diary for mood and wellbeing."));

    Canvas1 = new QLabel(this);
    Canvas1->setGeometry(55, 14, 128, 128);
    // Scaled to the label's 128 by 128 whatever size the picture has, keeping its proportions.
    Canvas1->setPixmap(
        Pictures::get(QStringLiteral("app_icon_128")).scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    setTabOrder(PushButton1, StaticText1);
    connect(PushButton1, &QPushButton::clicked, this, &Window_about::PushButton1_Action);
    // Escape closes the window as its button does, wherever the keyboard's focus is in it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &Window_about::PushButton1_Action);
    // Replaces the provisional "Version " text, so it must come after StaticText2 is created.
    StaticText2_Open();

    ScreenPlacement::centre(this);
}

// Only windows made here delete themselves on closing, because the attribute is not set in the
// constructor. The next call after a close builds a new window.
Window_about* Window_about::instance()
{
    if (!s_instance) {
        s_instance = new Window_about;
        s_instance->setAttribute(Qt::WA_DeleteOnClose);
    }
    return s_instance;
}

// Null when no such window is open; nothing is created.
Window_about* Window_about::existing()
{
    return s_instance.data();
}

QString Window_about::VersionText()
{
    // Joins the parts with a dot: a short version of 2.1 and build number 345 give "Version
    // 2.1.345".
    return QStringLiteral("Version ") + App::ShortVersion() + QLatin1Char('.') + QString::number(MERROWIN_BUILD_NUMBER);
}

void Window_about::StaticText2_Open()
{
    StaticText2->setText(VersionText());
}

void Window_about::PushButton1_Action()
{
    close();
}

void Window_about::changeEvent(QEvent* event)
{
    // The base class sees the event first, then ActiveWindowTracking gets it with both handlers.
    QWidget::changeEvent(event);
    ActiveWindowTracking::follow(
        this, event, [this] { Event_Activate(); }, [this] { Event_Deactivate(); });
}

void Window_about::Event_Activate()
{
    ActiveWindowTracking::activated(this);
}

void Window_about::Event_Deactivate()
{
    ActiveWindowTracking::deactivated(this);
}
