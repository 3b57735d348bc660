#pragma once

#include <QString>
#include <QWebEngineView>

class QWebEngineProfile;
class QWebEnginePage;

// The charts window's HTML viewer: shows the chart page of the support folder's "Charts" folder.
// The page may read the files of that folder and nothing else: no remote address, no other local
// file, and no navigation away from the folder. It keeps nothing on disk.
class ChartsWebView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit ChartsWebView(QWidget* parent = nullptr);
    ~ChartsWebView() override;

    // Shows the page file; the folder that holds it becomes the one folder the page may read.
    void loadChartPage(const QString& file);
    QString allowedFolder() const { return m_folder; }

    // Whether a page of this view may load or open the address.
    bool allows(const QUrl& url) const;

Q_SIGNALS:
    // A page of the view asked to go to an address it may not open, and stayed.
    void navigationRefused(const QUrl& url);

private:
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    QString m_folder;
};
