#pragma once
// The machine's services with the screen size taken from Qt's primary screen.

#include "platform/System.h"

namespace editusr {

class CQtScreenSystem : public CSystem {
public:
    // The primary screen's size in device-independent pixels; 640 x 480 without a screen.
    ScreenSize GetScreenSize() const override;

    // Installs one process-wide instance as the current CSystem (needs the QGuiApplication).
    static void InstallForApplication();
};

}  // namespace editusr
