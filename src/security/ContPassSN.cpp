/*
 * Builds the panel that shows the security question and takes its answer, at fixed positions
 * inside a group box. Window_password fills in the question, reads the answer field and checks
 * FocusItem, which the event filter here sets once the field gains focus. When the panel's height
 * changes, only the group box follows; the controls in it stay where they were placed.
 */
#include "security/ContPassSN.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

#include "platform/FontMap.h"
#include "security/SecretField.h"

namespace {

constexpr int kDesignHeight = 213;
constexpr int kBoxHeight = 205;

} // namespace

ContPassSN::ContPassSN(QWidget* parent) : QWidget(parent)
{
    resize(355, kDesignHeight);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);

    // The controls lie inside the group box, placed as in the panel (the box starts at 10, 0).
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(10, 0, 335, kBoxHeight);
    GroupBox1->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));
    // Turns panel coordinates into those of the box, whose left edge is at 10: (21, 101) becomes
    // (11, 101).
    const auto inBox = [](int left, int top) { return QPoint(left - 10, top); };

    StaticText2 = new QLabel(
        QStringLiteral("If you have set the question, please input the answer to validate your identity."), GroupBox1);
    StaticText2->setGeometry(QRect(inBox(21, 101), QSize(312, 34)));
    StaticText2->setFont(FontMap::layoutFont(QStringLiteral("System"), 11));
    StaticText2->setWordWrap(true);
    StaticText2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    StaticText3 = new QLabel(QStringLiteral("Q:"), GroupBox1);
    StaticText3->setGeometry(QRect(inBox(21, 137), QSize(14, 20)));
    StaticText3->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));

    // This text stays visible unless Window_password finds a stored question to put in its place.
    LbQuestion = new QLabel(QStringLiteral("<no question set>"), GroupBox1);
    LbQuestion->setObjectName(QStringLiteral("LbQuestion"));
    LbQuestion->setGeometry(QRect(inBox(39, 138), QSize(294, 20)));
    LbQuestion->setFont(FontMap::layoutFont(QStringLiteral("System"), 11));
    // The user's own text, shown as it is.
    LbQuestion->setTextFormat(Qt::PlainText);

    StaticText4 = new QLabel(QStringLiteral("A:"), GroupBox1);
    StaticText4->setGeometry(QRect(inBox(21, 163), QSize(14, 20)));
    StaticText4->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));

    EdfAnswer = new QLineEdit(GroupBox1);
    EdfAnswer->setObjectName(QStringLiteral("EdfAnswer"));
    EdfAnswer->setGeometry(QRect(inBox(39, 162), QSize(294, 22)));
    EdfAnswer->setFont(FontMap::layoutFont(QStringLiteral("System"), 13));
    // The answer opens the diary like the password does: never shown as it is typed.
    SecretField::make(EdfAnswer);
    // Focus events go to the line edit and not to this panel, so a filter is needed to notice
    // them.
    EdfAnswer->installEventFilter(this);
}

bool ContPassSN::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdfAnswer && event->type() == QEvent::FocusIn)
        EdfAnswer_GotFocus();
    // The event is only observed: passing it on lets the field take the focus as usual.
    return QWidget::eventFilter(watched, event);
}

void ContPassSN::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Computed from the design height and not from the box's present height, so repeated resizes
    // do not add up. A panel 209 high gives 205 + 209 - 213 = 201.
    GroupBox1->resize(GroupBox1->width(), kBoxHeight + event->size().height() - kDesignHeight);
}

void ContPassSN::EdfAnswer_GotFocus()
{
    // Never set back to 0 here; OKButton_Action in Window_password ignores OK for an answer while
    // this is 0.
    FocusItem = 1;
}
