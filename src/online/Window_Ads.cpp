#include "online/Window_Ads.h"

QPointer<Window_Ads> Window_Ads::s_instance;

Window_Ads::Window_Ads(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Research"));
    setAttribute(Qt::WA_DeleteOnClose);
}

Window_Ads* Window_Ads::instance()
{
    if (!s_instance)
        s_instance = new Window_Ads;
    return s_instance;
}
