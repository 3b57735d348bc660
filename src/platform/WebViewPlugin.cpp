#include "platform/WebViewPlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QOpenGLContext>
#include <QPluginLoader>

// Qt's global share context, which the web engine draws with. QtGui exports the pair without a
// public header.
QOpenGLContext* qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace WebViewPlugin {

namespace {

QString& testPath()
{
    static QString path;
    return path;
}

// What loading each file gave: its factory, or why there is none. A loaded plug-in stays for
// the run (the engine cannot be unloaded), and a failure is not tried again.
struct Loaded
{
    Factory* factory = nullptr;
    QString error;
};

// The engine's views draw with OpenGL contexts shared through one global context, which Qt
// makes at the application's start when asked to (Qt::AA_ShareOpenGLContexts). Made there it
// would load the OpenGL driver into every start; it is made here instead, before the engine's
// libraries load and look for it (the attribute itself may only be set before the start).
void shareOpenGLContexts()
{
    if (qt_gl_global_share_context())
        return;
    // Kept for the run: the engine's contexts share with it until the very end.
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create(); // without OpenGL (the offscreen platform) the engine draws in software
    qt_gl_set_global_share_context(context);
}

Loaded load(const QString& file)
{
    Loaded out;
    if (!QFileInfo(file).isFile()) {
        out.error = QStringLiteral("The file %1 is missing.").arg(QDir::toNativeSeparators(file));
        return out;
    }
    shareOpenGLContexts();
    auto* loader = new QPluginLoader(file, QCoreApplication::instance());
    QObject* object = loader->instance();
    if (!object) {
        // Qt's reason names the file for some failures ("not a valid Qt plugin") and not for
        // others ("Permission denied").
        const QString native = QDir::toNativeSeparators(file);
        const QString reason = loader->errorString();
        out.error = reason.contains(native) || reason.contains(file)
                        ? reason
                        : QStringLiteral("The file %1 could not be loaded: %2").arg(native, reason);
        delete loader;
        return out;
    }
    out.factory = qobject_cast<Factory*>(object);
    if (!out.factory)
        out.error = QStringLiteral("%1 is not the web viewer of this version of Merrowin.")
                        .arg(QDir::toNativeSeparators(file));
    return out;
}

} // namespace

QString pluginPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/merrowin/webview.so"));
}

void setPluginPathForTest(const QString& file)
{
    testPath() = file;
}

Factory* factory(QString* error)
{
    static QHash<QString, Loaded> loaded;
    const QString file = testPath().isEmpty() ? pluginPath() : testPath();
    auto at = loaded.find(file);
    if (at == loaded.end())
        at = loaded.insert(file, load(file));
    if (error)
        *error = at->error;
    return at->factory;
}

} // namespace WebViewPlugin
