#pragma once

#include <QUrl>
#include <QWidget>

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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeProgress();

    ConfinedWebView* m_viewer = nullptr;
    QProgressBar* m_progress = nullptr;
    QTimer* m_progressDelay = nullptr;
};
