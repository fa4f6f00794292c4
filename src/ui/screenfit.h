#pragma once
// Windows open within the screen's available area: a window made larger than the screen (the import
// window, the previews, on a 1366x768 laptop) is shrunk and moved so that its frame, its title bar and
// its buttons are all on the screen. A window that cannot be made that small keeps its least size.

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace ui {

// The frame a window manager puts around a window not shown yet: a title bar and thin borders.
constexpr int AssumedTitleBar = 32;
constexpr int AssumedBorder = 4;

// The frame around the window: the window manager's once it is framed, the assumed one before.
QMargins frameOf(const QWidget &window);

// Shrinks and moves the window so that it and its frame lie within `available`.
void fitIntoScreen(QWidget &window, const QRect &available);

// Fits every window the program shows into the available area of its screen, as it is shown.
class ScreenFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace ui
