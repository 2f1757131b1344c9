#pragma once
// What the program takes from the machine it runs on: the local clock, the locale's decimal
// separator, the program file and the screen. Tests install their own values with Install().

#include <optional>
#include <string>

namespace editusr {

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct ScreenSize {
    int width = 0, height = 0;
};

class CSystem {
public:
    virtual ~CSystem() = default;

    virtual LocalTime GetLocalTime() const;
    // The decimal separator text of the user's locale. With noUserOverride the locale's own value,
    // ignoring a separate numeric-format setting of the user. Empty when there is none.
    virtual std::u16string GetLocaleDecimal(bool noUserOverride) const;
    // Full path of the running program.
    virtual std::u16string GetModuleFileName() const;
    // Screen size in pixels; the GUI installs a screen source, without one this is 640 x 480.
    virtual ScreenSize GetScreenSize() const;

    // The services in use. Install(nullptr) goes back to the real ones. The caller keeps ownership.
    static const CSystem& Current();
    static void Install(const CSystem* system);
};

}  // namespace editusr
