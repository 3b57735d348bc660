#pragma once

class ConfinedWebView;
class QWebEnginePage;
class QWebEngineView;
class QWidget;

// The web engine's side of a viewer, which the web viewer plug-in makes: for tests that run
// scripts in the page or click it.
namespace WebViews {

// The engine's view inside the viewer; nullptr when the plug-in could not be loaded.
QWebEngineView* engine(const ConfinedWebView* view);
QWebEnginePage* page(const ConfinedWebView* view);
// The widget that draws the page and takes the mouse and keys.
QWidget* surface(const ConfinedWebView* view);

} // namespace WebViews
