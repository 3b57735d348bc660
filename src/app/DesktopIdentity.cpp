#include "app/DesktopIdentity.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include "app/DeferredIcon.h"
#include "platform/ImageFile.h"
#include "platform/ResourceFolder.h"

#include <future>

namespace DesktopIdentity {

namespace {

// The sizes a window carries. Each window sends every size to the display server as it is made,
// and the 128 and 256 pixel pictures are nine tenths of those bytes: they cost the first window
// about 12 ms on X11. Docks and switchers that want them take the installed theme's icon, which
// the desktop entry names.
constexpr int windowIconSizes[] = {16, 32, 48, 64};

QList<QImage> readIconImages(const QString& folder)
{
    QList<QImage> images;
    for (int size : windowIconSizes) {
        // Read in the format named: QIcon::addFile would offer the files to every image plugin.
        QImage image = ImageFile::readImage(folder + QStringLiteral("/appicon/merrowin-%1.png").arg(size));
        if (!image.isNull())
            images.append(std::move(image));
    }
    return images;
}

} // namespace

QString entryName()
{
    return QStringLiteral("merrowin");
}

QIcon icon()
{
    // The files are read on a thread of their own from now on: X11 asks for the icon as the
    // first window is made, which then only wraps what was read. The read also fills Qt's index
    // of image-format plug-ins before the window reads its first picture (see StartupWarmup).
    const std::shared_future<QList<QImage>> images =
        std::async(std::launch::async, readIconImages, ResourceFolder::path()).share();
    return DeferredIcon::make([images] {
        QIcon icon;
        for (const QImage& image : images.get())
            icon.addPixmap(QPixmap::fromImage(image));
        return icon;
    });
}

void apply()
{
    QGuiApplication::setDesktopFileName(entryName());
    QGuiApplication::setWindowIcon(icon());
}

} // namespace DesktopIdentity
