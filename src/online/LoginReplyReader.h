#pragma once

#include "online/DownloadReader.h"

#include <QString>
#include <functional>

// The reader of the login reply. Accepted when the service says "S" and gives a seed; a refusal
// shows the service's reason: an error code in the login page's error line, an error message in
// a message box.
class LoginReplyReader
{
public:
    LoginReplyReader(ReaderHooks hooks, std::function<void(const QString&)> showErrorLine);

    bool Read(const QString& reply);
    // The seed of an accepted reply.
    QString Seed() const { return m_seed; }

    // The error line's text for a code of the service.
    static QString ErrorCodeText(const QString& code);

private:
    ReaderHooks m_hooks;
    std::function<void(const QString&)> m_showErrorLine;
    QString m_seed;
};
