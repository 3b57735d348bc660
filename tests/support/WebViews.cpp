/*
 * Reaches from the viewer to its engine's view, page and drawing widget, each step passing on
 * nullptr when the one before gave none.
 */
#include "WebViews.h"

#include "platform/ConfinedWebView.h"

#include <QWebEngineView>

namespace WebViews {

QWebEngineView* engine(const ConfinedWebView* view)
{
    return view ? qobject_cast<QWebEngineView*>(view->engineView()) : nullptr;
}

QWebEnginePage* page(const ConfinedWebView* view)
{
    QWebEngineView* e = engine(view);
    return e ? e->page() : nullptr;
}

QWidget* surface(const ConfinedWebView* view)
{
    QWebEngineView* e = engine(view);
    // Without a focus proxy the view itself stands in.
    return e && e->focusProxy() ? e->focusProxy() : e;
}

} // namespace WebViews
