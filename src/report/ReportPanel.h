#pragma once

#include <QWidget>

class QWebEngineView;

// The main window's report panel; its HTML viewer is created when first needed.
class ReportPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPanel(QWidget* parent = nullptr);

    // The viewer, created on first use.
    QWebEngineView* ReportViewer();
    // The viewer when it exists, else nullptr.
    QWidget* viewerIfCreated() const;

private:
    QWebEngineView* m_viewer = nullptr;
};
