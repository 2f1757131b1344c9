#pragma once
// Dialog units to pixels: a horizontal unit is a quarter of the dialog font's average character width,
// a vertical unit an eighth of its character height.

#include <QFont>
#include <QRect>

#include "resources/DialogTemplate.h"

namespace editusr {

class CDialogUnits {
public:
    CDialogUnits() = default;
    CDialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}

    // The base units of a font: the average width of the 52 Latin letters, rounded, and the line height.
    static CDialogUnits FromFont(const QFont& font);

    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }

    // x * baseX / 4 and y * baseY / 8, rounded to the nearest pixel.
    int MapX(int x) const;
    int MapY(int y) const;
    QRect Map(const DialogRect& rect) const;

    friend bool operator==(const CDialogUnits&, const CDialogUnits&) = default;

private:
    int m_baseX = 0;
    int m_baseY = 0;
};

}  // namespace editusr
