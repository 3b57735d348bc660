#pragma once

#include <QWidget>

class QLabel;

// The wizard's last page: the result of the sync.
class SyncDone : public QWidget
{
    Q_OBJECT
public:
    explicit SyncDone(QWidget* parent = nullptr);

    QLabel* SttText = nullptr;
    QLabel* StaticText1 = nullptr;
};
