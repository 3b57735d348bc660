/*
 * Builds a fixed row of labels, pop-ups and push buttons and turns their Qt signals into the bar's
 * own signals, without acting on them itself. The template pop-up starts empty: Open asks the
 * listener for its rows through InitTemplateList, and choosing a row then reports that row's data.
 */
#include "controls/IsolateSubBarWin.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "controls/SubToolbar.h"

namespace {

QLabel* staticText(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFont(SubToolbar::BarFont(10));
    l->setGeometry(geometry);
    return l;
}

// An empty list leaves index -1, meaning no choice. NoFocus keeps a click here from taking the
// keyboard focus away from the field being edited.
QComboBox* popupMenu(QWidget* parent, const QStringList& rows, const QRect& geometry)
{
    auto* c = new QComboBox(parent);
    c->addItems(rows);
    c->setCurrentIndex(rows.isEmpty() ? -1 : 0);
    c->setFont(SubToolbar::BarFont(10));
    c->setFocusPolicy(Qt::NoFocus);
    c->setGeometry(geometry);
    return c;
}

QPushButton* pushButton(QWidget* parent, const QString& caption, const QRect& geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setFont(SubToolbar::BarFont(10));
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(geometry);
    return b;
}

} // namespace

IsolateSubBarWin::IsolateSubBarWin(QWidget* parent) : QWidget(parent)
{
    resize(916, 30);
    SttMatch = staticText(this, QStringLiteral("Match"), QRect(0, 6, 45, 20));
    PpmMatch = popupMenu(this, {QStringLiteral("All"), QStringLiteral("Any")}, QRect(49, 5, 88, 20));
    StaticText2 = staticText(this, QStringLiteral("Initial Order"), QRect(140, 6, 74, 20));
    PpmOrder = popupMenu(this, {QStringLiteral("Ascending"), QStringLiteral("Descending")}, QRect(218, 5, 108, 20));
    StaticText1 = staticText(this, QStringLiteral("Template"), QRect(369, 5, 64, 20));
    // Starts without rows; the listener to InitTemplateList fills it.
    PpmTemplate = popupMenu(this, {}, QRect(438, 5, 135, 20));
    BtnSaveTem = pushButton(this, QStringLiteral("Save..."), QRect(582, 4, 85, 22));
    BtnSearch = pushButton(this, QStringLiteral("Search"), QRect(732, 4, 85, 22));
    BtnSearch->setDefault(true);
    BtnReset = pushButton(this, QStringLiteral("Reset"), QRect(823, 4, 85, 22));

    // Connected after the rows are in place, so building the bar raises no TemplateChange. Adding
    // the first row to the empty pop-up later makes Qt select it, and that does raise the signal.
    connect(PpmTemplate, &QComboBox::currentIndexChanged, this, &IsolateSubBarWin::PpmTemplate_Change);
    connect(BtnSaveTem, &QPushButton::clicked, this, &IsolateSubBarWin::BtnSaveTem_Action);
    connect(BtnSearch, &QPushButton::clicked, this, &IsolateSubBarWin::BtnSearch_Action);
    connect(BtnReset, &QPushButton::clicked, this, &IsolateSubBarWin::BtnReset_Action);
}

void IsolateSubBarWin::Open()
{
    PpmTemplate_Open();
}

void IsolateSubBarWin::PpmTemplate_Open()
{
    Q_EMIT InitTemplateList();
}

void IsolateSubBarWin::PpmTemplate_Change(int index)
{
    // Clearing the pop-up moves the index to -1, which is no template and is not reported.
    if (index < 0)
        return;
    // The name comes from the row's user data and not from its visible text, so rows must be added
    // with data; without it the name sent is empty.
    Q_EMIT TemplateChange(PpmTemplate->itemData(index).toString());
}

void IsolateSubBarWin::BtnSaveTem_Action()
{
    Q_EMIT SaveTemplate();
}

void IsolateSubBarWin::BtnSearch_Action()
{
    Q_EMIT SearchClick();
}

void IsolateSubBarWin::BtnReset_Action()
{
    Q_EMIT ResetClick();
}
