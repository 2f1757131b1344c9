/*
 * Reports the primary screen's size through Qt, or the base class's answer without a screen, from
 * one static instance whose address stays valid once installed.
 */
#include "gui/QtScreenSystem.h"

#include <QGuiApplication>
#include <QScreen>

namespace editusr {

ScreenSize CQtScreenSystem::GetScreenSize() const {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return CSystem::GetScreenSize();
    QSize size = screen->size();
    return {size.width(), size.height()};
}

void CQtScreenSystem::InstallForApplication() {
    static const CQtScreenSystem instance;
    CSystem::Install(&instance);
}

}  // namespace editusr
