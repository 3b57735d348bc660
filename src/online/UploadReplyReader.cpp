/*
 * Turns the service's reply to an upload step into a yes or no. Read parses the text into a tree
 * and walks the root's children in order, remembering the call's name from "function" until "type"
 * gives the verdict. A refusal goes first to the error log and then to the user, both with the
 * same explanation. The hooks let the owner stop the walk or run other work between children. The
 * request type and document length given at construction serve only the wording of messages and
 * the log.
 */
#include "online/UploadReplyReader.h"

#include "online/SyncShared.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "support/GlobalFunctions.h"
#include "support/KestrinAssert.h"
#include "support/KestrinShared.h"

#include <QDir>
#include <QStringList>

namespace {

const QString kLocation = QStringLiteral("Window_sync.ParseUploadReturned");

} // namespace

UploadReplyReader::UploadReplyReader(ReaderHooks hooks, qint32 requestType, qsizetype documentLength)
    : m_hooks(std::move(hooks)), m_requestType(requestType), m_documentLength(documentLength)
{
}

QString UploadReplyReader::ErrorLogFile()
{
    return QDir(GlobalFunctions::SupportFolder()).filePath(QStringLiteral("SyncError.Log"));
}

void UploadReplyReader::writeErrorLog(const QString& function, const QString& explanation) const
{
    // One reading of the clock serves both the date and the time, so the two cannot fall on
    // different sides of midnight.
    const Date now = Date::fromQDateTime(Clock::currentDateTime());
    const QStringList lines{QStringLiteral("Function: ") + function,
                            QStringLiteral("Date Time: ") + now.LongDate() + QLatin1Char(' ') + now.LongTime(),
                            QStringLiteral("Error: ") + explanation,
                            // The refused document itself stays out of the log.
                            QStringLiteral("Date: ") +
                                (m_documentLength > 0
                                     ? QStringLiteral("(a document of %1 characters, not kept)").arg(m_documentLength)
                                     : QString())};
    // Only a failed write is told here; the refusal itself is shown by Read after this returns.
    if (!KestrinShared::WriteAllText(ErrorLogFile(), lines.join(QLatin1Char('\n'))))
        SyncShared::ShowMessage(QStringLiteral("Failed to save error log."));
}

bool UploadReplyReader::Read(const QString& reply)
{
    // An empty reply fails without a message or a log entry.
    if (reply.isEmpty())
        return false;
    // The reply itself is never shown: the service's own words, when it gave any, stand in its place.
    const auto guard = [&] {
        // The log gets only the length of the reply, not its text. The lambda returns false so
        // that each caller can end with "return guard()".
        KestrinAssert::OutputLog(false, kLocation, QString(),
                                 QStringLiteral("the reply of %1 characters could not be read.").arg(reply.size()),
                                 false);
        const QString words = DownloadReader::ShownErrorMessage(reply, kLocation);
        SyncShared::ShowMessage(
            QStringLiteral(
                "An internal error occurred. Failed to parse the data returned by the server (error type %1):")
                .arg(m_requestType) +
            (words.isEmpty() ? QString() : QLatin1Char('\n') + words));
        return false;
    };
    const std::optional<ReplyNode> root = ReplyNode::Parse(reply);
    if (!root)
        return guard();
    if (!root->HasChildren()) {
        SyncShared::ShowMessage(QStringLiteral("Failed to parse data returned by the server (no node found)."));
        return false;
    }
    try {
        QString function;
        for (const ReplyNode& child : root->Children) {
            // A requested stop returns true, so it is not taken for a refusal: nothing is logged
            // or shown.
            if (m_hooks.stopRequested && m_hooks.stopRequested())
                return true;
            if (child.Is("function")) {
                const QString name = child.Text();
                function = SyncShared::ServiceText(name, kLocation);
                // The raw name is compared, while the text from ServiceText is what messages and
                // the log show.
                if (!DownloadReader::Is(name, "upload_synch_data") && !DownloadReader::Is(name, "start_updating")) {
                    SyncShared::ShowMessage(
                        QStringLiteral("An internal error occurred. API name (%1) is unknown.").arg(function));
                    return false;
                }
            } else if (child.Is("type")) {
                // "S" settles the verdict at once and later children are not looked at; any other
                // type is a refusal.
                if (DownloadReader::Is(child.Text(), "S"))
                    return true;
                const QString explanation = DownloadReader::ShownErrorMessage(reply, kLocation);
                writeErrorLog(function, explanation);
                SyncShared::ShowMessage(QStringLiteral("Couldn't continue to sync your data (Failed to call ") +
                                        function + QStringLiteral("). ") + explanation + QLatin1Char('\n') +
                                        // clang-format off
                    QStringLiteral("It's probably an occasional issue in the server. If you often have the problem, contact us to help."));
                // clang-format on
                return false;
            }
            if (m_hooks.yield)
                m_hooks.yield();
        }
    } catch (const ReplyFault&) {
        // A fault thrown during the walk ends like a reply that could not be parsed.
        return guard();
    }
    // Reached when no child was a "type": without a verdict the step does not count as done.
    return false;
}
