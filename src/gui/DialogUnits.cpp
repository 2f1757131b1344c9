#include "gui/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

namespace editusr {

namespace {

// value * numerator / denominator rounded half away from zero, in 64 bits.
int MulDiv(int value, int numerator, int denominator) {
    long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

CDialogUnits CDialogUnits::FromFont(const QFont& font) {
    QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return CDialogUnits((width / 26 + 1) / 2, metrics.height());
}

int CDialogUnits::MapX(int x) const {
    return MulDiv(x, m_baseX, 4);
}

int CDialogUnits::MapY(int y) const {
    return MulDiv(y, m_baseY, 8);
}

QRect CDialogUnits::Map(const DialogRect& rect) const {
    // Position and size are mapped each on its own, as the dialog manager creates a template's controls.
    return QRect(MapX(rect.x), MapY(rect.y), MapX(rect.width), MapY(rect.height));
}

}  // namespace editusr
