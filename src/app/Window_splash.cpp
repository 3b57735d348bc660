/*
 * Builds a frameless notice of fixed size and turns either of two triggers, the button's click or
 * a single-shot timer, into one hand-over to the main window. The constructor lays out the
 * children and connects the signals, showing the widget starts the clock, and both slots end in
 * ShowMain, where a flag lets just the first through. A static guarded pointer tracks the shared
 * notice, which deletes itself once closed.
 */
#include "app/Window_splash.h"

#include "app/Pictures.h"
#include "app/ScreenPlacement.h"
#include "app/ShowMainWindow.h"
#include "platform/FontMap.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

QPointer<Window_splash> Window_splash::s_instance;

Window_splash::Window_splash(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Merrowin"));
    setFixedSize(500, 231);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setGeometry(31, 190, 70, 20);
    PushButton1->setDefault(true);
    PushButton1->setAutoDefault(true);
    PushButton1->setFont(FontMap::layoutFont(QStringLiteral("Verdana"), 12));

    Timer1 = new QTimer(this);
    Timer1->setInterval(10000);
    Timer1->setSingleShot(true);

    StaticText3 = new QLabel(this);
    StaticText3->setGeometry(119, 190, 349, 20);
    StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = font();
    small.setPixelSize(10);
    StaticText3->setFont(small);

    Canvas1 = new QLabel(this);
    Canvas1->setGeometry(0, 17, 377, 82);
    Canvas1->setPixmap(Pictures::get(QStringLiteral("splash")));

    StaticText6 = new QLabel(this);
    StaticText6->setGeometry(31, 111, 437, 70);
    StaticText6->setWordWrap(true);
    StaticText6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont body = font();
    body.setPixelSize(12);
    StaticText6->setFont(body);
    // clang-format off
    StaticText6->setText(QStringLiteral("This software is a tool for recording your health over time. It is not a substitute for professional medical advice, diagnosis, or treatment. You should always seek the advice of a qualified health professional with any questions you have regarding a medical condition."));
    // clang-format on

    connect(PushButton1, &QPushButton::clicked, this, &Window_splash::PushButton1_Action);
    connect(Timer1, &QTimer::timeout, this, &Window_splash::Timer1_Action);
    StaticText3_Open();

    ScreenPlacement::centre(this);
}

Window_splash* Window_splash::instance()
{
    // The QPointer turns null when the widget is destroyed, so a later call builds a fresh notice.
    // It has no parent to free it, hence the delete on close.
    if (!s_instance) {
        s_instance = new Window_splash;
        s_instance->setAttribute(Qt::WA_DeleteOnClose);
    }
    return s_instance;
}

Window_splash* Window_splash::existing()
{
    // Null before the first instance() call and again once the notice is deleted.
    return s_instance.data();
}

void Window_splash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Started here rather than in the constructor, so the ten seconds count from the showing; a
    // repeated show neither restarts a running countdown nor begins one after the hand-over.
    if (!m_mainShown && !Timer1->isActive())
        Timer1->start();
}

void Window_splash::PushButton1_Action()
{
    ShowMain();
}

void Window_splash::Timer1_Action()
{
    ShowMain();
}

void Window_splash::StaticText3_Open()
{
    StaticText3->setText(QStringLiteral("Copyright \u00A9 The Merrowin developers. All rights reserved."));
}

void Window_splash::ShowMain()
{
    // The timer could come due while the password prompt of the first trigger waits.
    if (m_mainShown)
        return;
    // Set before ShowMainWindow, because events still run while that call waits.
    m_mainShown = true;
    Timer1->stop();
    hide();
    const bool opened = GlobalFunctions::ShowMainWindow();
    // Closing also works on a hidden widget; Qt defers the deletion to the event loop.
    close();
    if (!opened)
        QCoreApplication::exit(0);
}
