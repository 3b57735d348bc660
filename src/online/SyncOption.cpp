/*
 * Builds a fixed-size page with two radio buttons, a note in small type under each, and lets code
 * preset the choice. The buttons are taken out of Qt's automatic exclusion so that both can be
 * off; instead, each button's toggled signal clears the other one when it turns on. Select relies
 * on the same handlers, so a choice made by code and one made by a click take the same path.
 */
#include "online/SyncOption.h"

#include <QLabel>
#include <QRadioButton>

SyncOption::SyncOption(QWidget* parent) : QWidget(parent)
{
    setFixedSize(480, 215);
    StaticText1 = new QLabel(QStringLiteral("Please choose between uploading and downloading data. "), this);
    StaticText1->setGeometry(2, 9, 478, 28);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    RbnCoverServer = new QRadioButton(QStringLiteral("&Upload data from this software to the online database"), this);
    RbnCoverServer->setGeometry(23, 53, 450, 20);
    RbnCoverLocal = new QRadioButton(QStringLiteral("&Download data to this software from the online database"), this);
    RbnCoverLocal->setGeometry(23, 124, 450, 20);
    // Either one or neither: the two exclude each other by hand.
    RbnCoverServer->setAutoExclusive(false);
    RbnCoverLocal->setAutoExclusive(false);
    connect(RbnCoverServer, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RbnCoverLocal->setChecked(false);
    });
    connect(RbnCoverLocal, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RbnCoverServer->setChecked(false);
    });
    // A click on the chosen one keeps it chosen.
    for (QRadioButton* b : {RbnCoverServer, RbnCoverLocal})
        connect(b, &QRadioButton::clicked, b, [b] { b->setChecked(true); });

    QFont small = font();
    small.setPixelSize(11);
    SttCoverServer = new QLabel(QStringLiteral("(The most recent data is on your computer)"), this);
    SttCoverServer->setGeometry(43, 79, 412, 40);
    SttCoverLocal = new QLabel(QStringLiteral("(The most recent data is in the online database)"), this);
    SttCoverLocal->setGeometry(43, 150, 412, 40);
    for (QLabel* note : {SttCoverServer, SttCoverLocal}) {
        note->setFont(small);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
}

void SyncOption::Select(int which)
{
    // With 1, this call turns download on, its handler clears upload, and the next call finds
    // upload already off. A value other than 1 or 2 clears both.
    RbnCoverLocal->setChecked(which == 1);
    RbnCoverServer->setChecked(which == 2);
}
