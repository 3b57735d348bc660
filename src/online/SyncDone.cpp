/*
 * Lays out a page of fixed size with a large "Successful!" line; SttText below it starts empty,
 * wraps its words and waits for the result to be set from outside.
 */
#include "online/SyncDone.h"

#include <QLabel>

SyncDone::SyncDone(QWidget* parent) : QWidget(parent)
{
    setFixedSize(480, 230);
    StaticText1 = new QLabel(QStringLiteral("Successful!"), this);
    StaticText1->setGeometry(154, 67, 173, 46);
    StaticText1->setAlignment(Qt::AlignCenter);
    QFont large(QStringLiteral("Arial"));
    large.setPixelSize(22);
    StaticText1->setFont(large);
    SttText = new QLabel(this);
    SttText->setGeometry(70, 120, 340, 57);
    SttText->setWordWrap(true);
    SttText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}
