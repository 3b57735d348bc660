#pragma once

#include "platform/ConfinedWebView.h"

// The charts window's HTML viewer: shows the chart page of the support folder's "Charts" folder.
// The page may read the files of that folder and nothing else: no remote address, no other local
// file, and no navigation away from the folder. It keeps nothing on disk.
class ChartsWebView : public ConfinedWebView
{
    Q_OBJECT
public:
    explicit ChartsWebView(QWidget* parent = nullptr);

    // Shows the page file; the folder that holds it becomes the one folder the page may read.
    void loadChartPage(const QString& file) { loadConfined(file); }
};
