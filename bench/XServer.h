#pragma once

#include <QProcess>
#include <QString>

// A virtual X server (Xvfb) of the benchmark's own, on a display number it picks itself, so that
// start-up can be timed on X11 as a user sees it, with every program on the same server. Ended
// when the object goes.
class XServer
{
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts the server; false when Xvfb is not installed or did not come up (see error()).
    bool start();
    // ":<n>", once started.
    QString display() const { return m_display; }
    QString error() const { return m_error; }

private:
    QProcess m_process;
    QString m_display;
    QString m_error;
};
