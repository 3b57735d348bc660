#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

// The update window: the offered version and its description.
class Window_update : public QWidget
{
    Q_OBJECT
public:
    explicit Window_update(QWidget* parent = nullptr);
    static Window_update* instance();
    static Window_update* existing();

    QLabel* SttNewInfo = nullptr;
    QPlainTextEdit* EdfDesc = nullptr;

private:
    static QPointer<Window_update> s_instance;
};
