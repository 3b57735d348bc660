#pragma once

#include <QWidget>

// One goals list of the notes page.
class NotesPlanBox : public QWidget
{
    Q_OBJECT
public:
    explicit NotesPlanBox(QWidget* parent = nullptr) : QWidget(parent) {}

    // The list's title.
    QString Caption;
    // The goal type it loads and saves: 1 short term, 0 long term.
    int Type = 0;
};
