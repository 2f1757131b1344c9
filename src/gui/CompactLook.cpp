#include "gui/CompactLook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLayout>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "platform/System.h"

namespace editusr {

namespace {

constexpr int kSmallestPixelSize = 6;

// The line height of the compact font on a small screen (a 400x240 panel): 8-pixel text.
constexpr int kSmallScreenLineHeight = 10;

}  // namespace

QSize ScreenRoom(const QWidget& window) {
    const ScreenSize screen = CSystem::Current().GetScreenSize();
    return {std::max(1, screen.width),
            std::max(1, screen.height - window.style()->pixelMetric(QStyle::PM_TitleBarHeight))};
}

QFont CompactFont(int lineHeight, int maxPixelSize) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferFullHinting);
    // The ink of capitals and descenders must fit: the room for accents above the capitals, which the
    // line height of the font includes, is left out.
    int size = std::max(kSmallestPixelSize, maxPixelSize);
    for (; size > kSmallestPixelSize; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).tightBoundingRect(QStringLiteral("Hgjy")).height() <= lineHeight) break;
    }
    font.setPixelSize(size);
    return font;
}

void UseCompactLook(QWidget& window, const QFont& font) {
    // Frames and paddings of one pixel; tabs and check marks sized to the line of text.
    const int line = QFontMetrics(font).height();
    window.setFont(font);
    window.setStyleSheet(QStringLiteral("QLineEdit { padding: 0px; border: 1px solid palette(mid); }"
                                        "QComboBox { height: %2px; padding: 0px 2px; }"
                                        "QPushButton { padding: 0px 2px; }"
                                        "QCheckBox { spacing: 2px; }"
                                        "QCheckBox::indicator { width: %1px; height: %1px; }"
                                        "QTabBar::tab { height: %4px; }"
                                        "QGroupBox { border: 1px solid palette(mid); margin-top: %3px; }"
                                        "QGroupBox::title { subcontrol-origin: margin; left: 6px; top: -1px; }")
                             .arg(std::max(7, line - 3))
                             .arg(line + 1)
                             .arg(line / 2)
                             .arg(line + 4));
}

void FitLaidOutWindow(QWidget& window) {
    const QSize room = ScreenRoom(window);
    window.ensurePolished();
    QSize wanted = window.sizeHint().expandedTo(window.minimumSizeHint());
    if (wanted.width() <= room.width() && wanted.height() <= room.height()) return;
    UseCompactLook(window, CompactFont(kSmallScreenLineHeight, kSmallScreenLineHeight));
    if (QLayout* layout = window.layout()) layout->setContentsMargins(2, 2, 2, 2);
    window.setMinimumSize(0, 0);
    window.setMaximumSize(room);
    wanted = window.sizeHint().boundedTo(room);
    window.resize(wanted);
}

}  // namespace editusr
