/*
 * Keeps windows on their screen. frameOf measures the frame around a window. fitIntoScreen shrinks
 * the window to the room left once that frame is taken away, then moves it so the framed window
 * lies within the area. ScreenFitter does this when a top-level window or dialog receives its Show
 * event.
 */
#include "ui/screenfit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {

QMargins frameOf(const QWidget &window)
{
    // The real frame is measured only when the window is visible and the window manager has framed
    // it, that is, when the two rectangles differ.
    if (window.isVisible() && window.frameGeometry() != window.geometry()) {
        const QRect outer = window.frameGeometry(), inner = window.geometry();
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    }
    // Before the window manager has framed it, the frame is the one it usually draws.
    return QMargins(AssumedBorder, AssumedTitleBar, AssumedBorder, AssumedBorder);
}

void fitIntoScreen(QWidget &window, const QRect &available)
{
    const QMargins frame = frameOf(window);
    const QSize room = available.marginsRemoved(frame).size();
    const QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
    // The window is capped to the room, but never below its least size; when the least size wins,
    // the window can still reach past the screen.
    const QSize size = window.size().boundedTo(room).expandedTo(least);
    if (size != window.size())
        window.resize(size);
    // A window's position is its frame's: the frame is kept on the screen, the top left first.
    const QSize outer = size.grownBy(frame);
    QPoint at = window.pos();
    // Example: the area is 0..1365 wide, the framed width is 1000 and x is 500, so min(500, 366)
    // gives 366. When the frame is wider than the area, max keeps the left edge at
    // available.left().
    at.setX(std::max(available.left(), std::min(at.x(), available.right() + 1 - outer.width())));
    at.setY(std::max(available.top(), std::min(at.y(), available.bottom() + 1 - outer.height())));
    if (at != window.pos())
        window.move(at);
}

bool ScreenFitter::eventFilter(QObject *watched, QEvent *event)
{
    // Only Window and Dialog types are fitted; popups, tooltips and child widgets are left alone.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        const Qt::WindowType type = window->windowType();
        if (window->isWindow() && (type == Qt::Window || type == Qt::Dialog) && window->screen())
            fitIntoScreen(*window, window->screen()->availableGeometry());
    }
    // The event is always passed on; nothing is consumed here.
    return QObject::eventFilter(watched, event);
}

} // namespace ui
