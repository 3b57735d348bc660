/*
 * Reads the reply to a login call and, on success, keeps the seed it carries in m_seed. Read walks
 * the root's children once, in the order they were sent, and a local state set by "type" decides
 * what the later ones mean. "type" must therefore come before "data", "error_code" and
 * "error_msg". Each failure ends the walk with false, while a close request ends it with true and
 * no seed taken from the reply, so the caller has to tell the two kinds of true apart.
 */
#include "online/LoginReplyReader.h"

#include "online/SyncShared.h"
#include "support/KestrinAssert.h"

#include <QApplication>

namespace {

const QString kLocation = QStringLiteral("Window_sync.ParseLoginReturned");

} // namespace

LoginReplyReader::LoginReplyReader(ReaderHooks hooks, std::function<void(const QString&)> showErrorLine)
    : m_hooks(std::move(hooks)), m_showErrorLine(std::move(showErrorLine))
{
}

QString LoginReplyReader::ErrorCodeText(const QString& code)
{
    // Codes other than 0, 1, 2 and 6 reach the default, which adds the code as the service sent
    // it, passed through ServiceText.
    switch (SyncShared::IntVal(code)) {
    case 0:
        return QStringLiteral("Unknown error occurred.");
    case 1:
        // clang-format off
        return QStringLiteral("The server is currently unavailable. Please try again in a short while or contact the developer for more information.");
        // clang-format on
    case 2:
        return QStringLiteral("Username and password are not matched.");
    case 6:
        return QStringLiteral("The server is currently undergoing maintenance.");
    default:
        return QStringLiteral("Unknown error occurred (") + SyncShared::ServiceText(code, kLocation) +
               QStringLiteral("), or the software is out-of-date.");
    }
}

bool LoginReplyReader::Read(const QString& reply)
{
    // The one failure here that shows no message.
    if (reply.isEmpty())
        return false;
    // Either hook may be left unset; calling an empty std::function would throw, so both are
    // tested first.
    const auto stop = [this] { return m_hooks.stopRequested && m_hooks.stopRequested(); };
    const auto yield = [this] {
        if (m_hooks.yield)
            m_hooks.yield();
    };
    const auto unknown = [] {
        SyncShared::ShowMessage(QStringLiteral("Failed to login. The reason is unknown. Please try again."));
        return false;
    };
    // Shows the user a general message and logs the actual cause with the reply's length only,
    // since the reply itself may hold the seed.
    const auto guard = [&reply](const char* what) {
        SyncShared::ShowMessage(QStringLiteral("Failed to parse data returned by the server."));
        KestrinAssert::OutputLog(
            false, kLocation, QString(),
            QStringLiteral("login: %1 (a reply of %2 characters)").arg(QString::fromLatin1(what)).arg(reply.size()),
            false);
        return false;
    };

    const std::optional<ReplyNode> root = ReplyNode::Parse(reply);
    if (!root)
        return guard("the reply is no well-formed XML document");
    if (!root->HasChildren()) {
        SyncShared::ShowMessage(QStringLiteral("Failed to parse data returned by the server (no node found)."));
        return false;
    }
    enum class State { None, Success, Failure } state = State::None;
    QString seed;
    // Covers the whole walk, so an element lacking its text, at whatever depth, ends in the same
    // guard message instead of an exception leaving Read.
    try {
        for (const ReplyNode& child : root->Children) {
            if (stop())
                return true;
            if (child.Is("function")) {
                if (!DownloadReader::Is(child.Text(), "login"))
                    SyncShared::ShowMessage(
                        QStringLiteral("An internal error has occurred. Function name is incorrect. ") +
                        DownloadReader::ShownErrorMessage(reply, kLocation));
            } else if (child.Is("type")) {
                // Whatever is not "S", in either letter case, counts as a failure.
                state = DownloadReader::Is(child.Text(), "S") ? State::Success : State::Failure;
            } else if (child.Is("data")) {
                // A failed reply is explained by its "error_code" or "error_msg"; when "data"
                // comes before them, only this general message is shown.
                if (state == State::Failure) {
                    SyncShared::ShowMessage(QStringLiteral("Failed to login. The reason is unknown."));
                    return false;
                }
                if (state == State::None) {
                    SyncShared::ShowMessage(QStringLiteral("Received the wrong state. The reason is unknown."));
                    return false;
                }
                if (!child.HasChildren()) {
                    SyncShared::ShowMessage(QStringLiteral(
                        "Failed to parse data returned by the server (login successful but no level 2 node found)."));
                    return false;
                }
                for (const ReplyNode& item : child.Children) {
                    if (stop())
                        return true;
                    // Checks each level before First() goes down to it: the item has a child, that
                    // child has content, and the content starts with text. Items of another shape
                    // are passed over.
                    if (item.HasChildren() && item.First().HasChildren() && item.First().First().IsText) {
                        const QString key = item.First().Text();
                        const QString value = item.Last().TextOrEmpty();
                        if (DownloadReader::Is(key, "seed")) {
                            // An empty seed stops the login here with its own message. With
                            // several seed pairs, the last one counts.
                            if (value.isEmpty()) {
                                SyncShared::ShowMessage(QStringLiteral("Error message: seed could not be returned."));
                                return false;
                            }
                            seed = value;
                        }
                    }
                    // Lets pending events run, which is how a close request can come in; stop()
                    // picks it up at the next item or child.
                    yield();
                }
            } else if (child.Is("error_code")) {
                // An error element is accepted only after a "type" other than "S"; in a reply
                // marked as successful, or before its "type", it ends as an unknown failure.
                if (state != State::Failure)
                    return unknown();
                QApplication::beep();
                if (m_showErrorLine)
                    m_showErrorLine(ErrorCodeText(child.Text()));
                // Ends the walk, so an "error_msg" that follows the code is not shown; whichever
                // of the two comes first is the one reported.
                return false;
            } else if (child.Is("error_msg")) {
                if (state != State::Failure)
                    return unknown();
                SyncShared::ShowMessage(SyncShared::ServiceText(child.Text(), kLocation));
                return false;
            }
            yield();
        }
    } catch (const ReplyFault&) {
        return guard("an element without the text it needs");
    }
    // Only a reply that says "S" and gives a seed lets the wizard in.
    if (state != State::Success || seed.isEmpty())
        return unknown();
    // Set only once the whole reply has been read, so a failed or stopped reading leaves m_seed as
    // it was.
    m_seed = seed;
    return true;
}
