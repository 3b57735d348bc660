#pragma once

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QProgressBar;
class QTimer;

#include "platform/ConfinedWebView.h"

// The container of the report page: one HTML viewer, created when first needed, that fills
// the panel. The viewer shows the report files of one folder and follows links within them;
// its pages read nothing outside that folder and reach nothing remote. A link to anything else
// is never loaded in the viewer: a web address the user clicks opens in the desktop's browser.
// Load errors are shown in a message box. A load that takes a while shows its progress in a
// thin bar over the top of the viewer.
class ReportPanel : public QWidget
{
    Q_OBJECT
public:
    // How long a load goes on before a progress bar shows over the top of the viewer.
    static constexpr int ProgressAfterMs = 500;

    explicit ReportPanel(QWidget* parent = nullptr);
    ~ReportPanel() override;

    // The markup of the next days' blocks of a report shown in parts; empty when none is left.
    using NextPart = std::function<QString()>;

    // Shows the page file in the viewer. A long report's file holds its first days only, in the
    // days block marked `token`: then `nextPart` gives the rest, which the panel adds to that
    // block part by part once the page has loaded, each when the viewer has taken the one before,
    // so the window goes on answering; `parts` is about how many there are, for the progress bar,
    // and `done` runs after the last. Showing another page drops what is left.
    void Show(const QString& file, const QString& token = QString(), NextPart nextPart = {}, int parts = 0,
              std::function<void()> done = {});
    // Whether every day of the shown report is on the page.
    bool IsComplete() const { return !m_nextPart; }

    // The viewer, created on first use.
    ConfinedWebView* ReportViewer();
    // The viewer when it exists, else nullptr.
    QWidget* viewerIfCreated() const;

    // Shows the viewer's load error.
    void ReportViewer_Error(int errorNumber, const QString& errorMessage);
    // Whether the panel refuses a load the viewer starts: never.
    bool ReportViewer_CancelLoad(const QString& url);
    void ReportViewer_DocumentBegin(const QString& url);

    // Whether the viewer may show the address itself: the files of the report's folder (see
    // ConfinedWebView::loadConfined), documents given as text and the empty page.
    bool ShowsInViewer(const QUrl& url) const;

Q_SIGNALS:
    // The last part of a report shown in parts is on the page.
    void reportComplete();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeProgress();
    void pageLoaded(bool ok);
    void appendNextPartSoon();
    void appendNextPart();
    void makeNextPart();
    void finishParts();

    ConfinedWebView* m_viewer = nullptr;
    QProgressBar* m_progress = nullptr;
    QTimer* m_progressDelay = nullptr;

    // The report being shown in parts.
    quint64 m_generation = 0;
    NextPart m_nextPart;
    std::function<void()> m_partsDone;
    QString m_token;
    QStringList m_madeParts; // made, not yet on the page
    bool m_noMoreParts = false;
    int m_parts = 0;
    int m_partsAdded = 0;
    bool m_pageLoaded = false;
    bool m_appending = false;
};
