#pragma once
// Windows on a screen smaller than they were made for: the room the screen leaves a window, and a compact
// look (a sans-serif font sized to the text lines the controls have, thin frames and paddings) that keeps
// text whole in controls of ten pixels or so.

#include <QFont>
#include <QSize>

class QWidget;

namespace editusr {

// The screen less the window system's title bar: the most a top-level window may take.
QSize ScreenRoom(const QWidget& window);

// The largest sans-serif font, at most maxPixelSize, whose capitals and descenders fit in lineHeight
// pixels; never below a readable 6 pixels.
QFont CompactFont(int lineHeight, int maxPixelSize);

// Gives window the compact font and the compact style of frames and paddings.
void UseCompactLook(QWidget& window, const QFont& font);

// A window that lays itself out (a file dialog, a message box) made to fit the screen: larger than the
// screen room, it gets the compact look at the font size of a small screen and is sized to the room.
void FitLaidOutWindow(QWidget& window);

}  // namespace editusr
