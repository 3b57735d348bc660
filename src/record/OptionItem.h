#pragma once

#include <QWidget>

// One item row of a group on the record page.
class OptionItem : public QWidget
{
    Q_OBJECT
public:
    explicit OptionItem(QWidget* parent = nullptr) : QWidget(parent) {}

    int Rating = 0;
    bool Checked = false;
    QString Caption;
    int ItemId = -1;
    int Group = -1;
};
