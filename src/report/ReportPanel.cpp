#include "report/ReportPanel.h"

#include <QWebEngineView>

ReportPanel::ReportPanel(QWidget* parent) : QWidget(parent) {}

QWebEngineView* ReportPanel::ReportViewer()
{
    if (!m_viewer) {
        m_viewer = new QWebEngineView(this);
        m_viewer->setObjectName(QStringLiteral("ReportViewer"));
        m_viewer->setGeometry(0, 0, 666, 455);
        m_viewer->show();
    }
    return m_viewer;
}

QWidget* ReportPanel::viewerIfCreated() const
{
    return m_viewer;
}
