#pragma once
// The machine's services of tests with a screen of a given size.

#include "platform/System.h"

namespace editusr {

class CFixedScreenSystem : public CSystem {
public:
    CFixedScreenSystem(int width, int height) : m_size{width, height} {}
    ScreenSize GetScreenSize() const override { return m_size; }

private:
    ScreenSize m_size;
};

}  // namespace editusr
