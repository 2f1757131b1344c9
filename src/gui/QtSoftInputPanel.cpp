#include "gui/QtSoftInputPanel.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QScreen>
#include <QWindow>

namespace editusr {

CQtSoftInputPanel::CQtSoftInputPanel() {
    if (qGuiApp == nullptr) return;
    if (QInputMethod* method = QGuiApplication::inputMethod()) {
        QObject::connect(method, &QInputMethod::visibleChanged, method, [] { NotifyChanged(); });
        QObject::connect(method, &QInputMethod::keyboardRectangleChanged, method, [] { NotifyChanged(); });
    }
}

void CQtSoftInputPanel::Show(bool on) {
    QInputMethod* method = QGuiApplication::inputMethod();
    if (method == nullptr) return;
    if (on) {
        method->show();
    } else {
        method->hide();
    }
}

QRect CQtSoftInputPanel::ScreenRect() const {
    const QInputMethod* method = QGuiApplication::inputMethod();
    if (method == nullptr || !method->isVisible()) return {};
    // The panel lies along the bottom of the screen, as wide as the screen. Only its height is taken from
    // Qt: the place Qt gives follows the window being moved for it, one move late.
    const int height = qRound(method->keyboardRectangle().height());
    if (height <= 0) return {};
    const QWindow* window = QGuiApplication::focusWindow();
    const QScreen* screen = window != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QRect area = screen->geometry();
    return QRect(area.left(), area.bottom() + 1 - height, area.width(), height);
}

}  // namespace editusr
