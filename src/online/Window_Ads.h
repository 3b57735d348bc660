#pragma once

#include <QPointer>
#include <QWidget>

// The research-messages window (modeless, one instance).
class Window_Ads : public QWidget
{
    Q_OBJECT
public:
    explicit Window_Ads(QWidget* parent = nullptr);
    static Window_Ads* instance();

private:
    static QPointer<Window_Ads> s_instance;
};
