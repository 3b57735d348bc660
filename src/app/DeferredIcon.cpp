/*
 * Wraps a maker function in an icon engine whose drawing and measuring calls go through one
 * accessor, which runs the maker on first use and keeps the result.
 */
#include "app/DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>

#include <optional>

namespace DeferredIcon {

namespace {

class Engine : public QIconEngine
{
public:
    explicit Engine(std::function<QIcon()> make) : m_make(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Copies the maker but not an icon already made, so a clone runs it again: the maker must bear
    // repeated calls.
    QIconEngine* clone() const override { return new Engine(m_make); }
    // Answered without running the maker, so it stays false even when the made icon is empty.
    bool isNull() override { return false; }

private:
    QIcon& icon()
    {
        if (!m_icon)
            m_icon = m_make();
        return *m_icon;
    }

    std::function<QIcon()> m_make;
    std::optional<QIcon> m_icon;
};

} // namespace

QIcon make(std::function<QIcon()> make)
{
    // The QIcon owns the engine and deletes it.
    return QIcon(new Engine(std::move(make)));
}

} // namespace DeferredIcon
