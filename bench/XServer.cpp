#include "XServer.h"

#include <QElapsedTimer>
#include <QStandardPaths>

namespace {

// Far beyond what a busy machine needs to bring Xvfb up; only a server that never comes is given up.
constexpr int kStartLimitMs = 60000;

} // namespace

XServer::XServer() = default;

XServer::~XServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool XServer::start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed (package xvfb)");
        return false;
    }
    // -displayfd: the server takes a free display number and writes it once it accepts clients.
    m_process.setProgram(program);
    m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1280x1024x24")});
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start();
    if (!m_process.waitForStarted(kStartLimitMs)) {
        m_error = QStringLiteral("Xvfb could not be started: ") + m_process.errorString();
        return false;
    }
    QByteArray written;
    QElapsedTimer waited;
    waited.start();
    while (!written.contains('\n') && waited.elapsed() < kStartLimitMs && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(1000);
        written += m_process.readAllStandardOutput();
    }
    bool number = false;
    const int n = written.trimmed().toInt(&number);
    if (!written.contains('\n') || !number) {
        m_error = QStringLiteral("Xvfb did not name its display");
        return false;
    }
    m_display = QStringLiteral(":%1").arg(n);
    return true;
}
